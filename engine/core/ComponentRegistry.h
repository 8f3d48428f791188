// Component classes by name, filled at static initialisation, so content can name them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Vanto {

class Component;

class ComponentRegistry {
public:
  using Factory = Component* (*)();
  static void Add(std::string name, std::type_index type, Factory make);
  // Null when no class of that name is registered.
  static Factory Find(std::string_view name);
  static std::string NameOf(const Component& c);
  static std::vector<std::string> Names();
};

// static Vanto::RegisterComponent<Spinner> registerSpinner("Spinner");
template <class T>
struct RegisterComponent {
  explicit RegisterComponent(const char* name) {
    ComponentRegistry::Add(name, typeid(T), []() -> Component* { return new T(); });
  }
};

}  // namespace Vanto
