/*
 * Keeps two maps that Add fills together: class name to factory, and C++ type to class name. Find
 * and Names read the first, NameOf the second, falling back to the demangled type name for a type
 * that was never added.
 */
#include "engine/core/ComponentRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/core/Component.h"

namespace Vanto {
namespace {

struct Registry {
  std::map<std::string, ComponentRegistry::Factory, std::less<>> byName;
  std::unordered_map<std::type_index, std::string> names;
};

// Built on the first call, so an Add that runs during static initialisation finds the maps ready
// whatever the order of source files.
Registry& Get() {
  static Registry r;
  return r;
}

std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  std::string s = status == 0 && out ? out.get() : name;
  auto colon = s.rfind("::");
  return colon == std::string::npos ? s : s.substr(colon + 2);
}

}  // namespace

void ComponentRegistry::Add(std::string name, std::type_index type, Factory make) {
  auto& r = Get();
  // Copies the name, since the next line moves it away.
  r.names[type] = name;
  r.byName[std::move(name)] = make;
}

ComponentRegistry::Factory ComponentRegistry::Find(std::string_view name) {
  auto& r = Get();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

std::string ComponentRegistry::NameOf(const Component& c) {
  auto& r = Get();
  auto it = r.names.find(typeid(c));
  return it != r.names.end() ? it->second : Demangle(typeid(c).name());
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [k, v] : Get().byName) out.push_back(k);
  return out;
}

}  // namespace Vanto
