/*
 * Keeps named, typed variables in declaration order, converts them from and to JSON, and holds one
 * set of globals and one warning log for each app. Globals and log live in an engine system whose
 * factory is registered during static initialization, so the FsmGlobals calls need a current app.
 * The first request for the globals loads their file through FsmVariables::Read, which creates
 * each variable with Add and then lets it parse its own value according to its type. Write goes
 * the other way.
 */
#include "statecraft/FsmVariables.h"

#include "engine/core/App.h"
#include "engine/core/Debug.h"

namespace Statecraft {

namespace {

// Both lookups below scan this one table, so a kind is spelled the same when read and written. A
// VarType without a row would be written as "?", which VarTypeFromName does not accept.
constexpr std::pair<VarType, const char*> kTypeNames[] = {
    {VarType::Int, "int"},       {VarType::Float, "float"},   {VarType::Bool, "bool"},
    {VarType::String, "string"}, {VarType::Object, "object"}, {VarType::Vector3, "vector3"},
    {VarType::Color, "color"},
};

constexpr std::size_t kWarningCapacity = 1000;
constexpr const char* kGlobalsPath = "Statecraft/Globals";

// The package's per-app state; an engine system so that every app (and every test) starts with
// its own globals and its own warning log.
class FsmRuntime final : public Vanto::EngineSystem {
public:
  FsmVariables globals;
  bool globalsLoaded = false;
  std::vector<ActionWarning> warnings;
};

[[maybe_unused]] const bool registered = [] {
  Vanto::RegisterSystemFactory([](Vanto::App&) -> std::unique_ptr<Vanto::EngineSystem> {
    return std::make_unique<FsmRuntime>();
  });
  return true;
}();

FsmRuntime& Runtime() {
  auto* rt = Vanto::App::Require().GetSystem<FsmRuntime>();
  if (!rt) throw Vanto::NullReferenceError("The state-machine runtime is missing from the app.");
  return *rt;
}

void LoadGlobals(FsmRuntime& rt) {
  // Set before the read, so a missing file is looked for once per app and leaves the globals
  // empty.
  rt.globalsLoaded = true;
  auto text = Vanto::Resources::LoadText(kGlobalsPath);
  if (!text) return;
  Vanto::ContentContext ctx;
  ctx.file = std::string(kGlobalsPath) + ".json";
  Vanto::Json j;
  try {
    j = Vanto::Json::parse(text->Text());
  } catch (const std::exception& e) {
    ctx.Fail(std::string("not valid JSON: ") + e.what());
  }
  if (!j.is_object() || !j.contains("variables")) ctx.Fail("expected {\"variables\": [...]}");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "variables") ctx.Fail("unknown key '" + it.key() + "'");
  rt.globals.Read(j["variables"], ctx);
}

}  // namespace

const char* VarTypeName(VarType type) {
  for (auto& [t, name] : kTypeNames)
    if (t == type) return name;
  return "?";
}

std::optional<VarType> VarTypeFromName(std::string_view name) {
  for (auto& [t, n] : kTypeNames)
    if (name == n) return t;
  return std::nullopt;
}

void FsmVariable::ReadValue(const Vanto::Json& j, Vanto::ContentContext& ctx) {
  switch (type_) {
    case VarType::Int: Vanto::FieldCodec<int>::Read(j, i_, ctx); break;
    case VarType::Float: Vanto::FieldCodec<float>::Read(j, f_, ctx); break;
    case VarType::Bool: Vanto::FieldCodec<bool>::Read(j, b_, ctx); break;
    case VarType::String: Vanto::FieldCodec<std::string>::Read(j, s_, ctx); break;
    case VarType::Vector3: Vanto::FieldCodec<Vanto::Vector3>::Read(j, v_, ctx); break;
    case VarType::Color: Vanto::FieldCodec<Vanto::Color>::Read(j, c_, ctx); break;
    case VarType::Object:
      // Cleared first because a path and an object are alternatives: a string is taken as an asset
      // path, null leaves the value at none, and other JSON is resolved as an object reference.
      o_ = {};
      if (j.is_null()) break;
      if (j.is_string()) {
        Vanto::Resources::CheckPath(j.get<std::string>());
        o_.assetPath = j.get<std::string>();
      } else {
        o_.object = ctx.Resolve(j);
      }
      break;
  }
}

Vanto::Json FsmVariable::WriteValue(Vanto::ContentContext& ctx) const {
  switch (type_) {
    case VarType::Int: return i_;
    case VarType::Float: return f_;
    case VarType::Bool: return b_;
    case VarType::String: return s_;
    case VarType::Vector3: return Vanto::FieldCodec<Vanto::Vector3>::Write(v_, ctx);
    case VarType::Color: return Vanto::FieldCodec<Vanto::Color>::Write(c_, ctx);
    case VarType::Object:
      // The path is tested first; it is written as a plain string, the form ReadValue takes for a
      // path.
      if (!o_.assetPath.empty()) return o_.assetPath;
      return ctx.RefTo(o_.object.Get());
  }
  return nullptr;
}

FsmVariable& FsmVariables::Add(std::string name, VarType type) {
  if (Find(name)) throw Vanto::KeyError("A variable named \"" + name + "\" already exists.");
  // Each variable has its own heap allocation, so the vector can grow without changing the
  // addresses that inputs are bound to.
  vars_.push_back(std::make_unique<FsmVariable>(std::move(name), type));
  return *vars_.back();
}

FsmVariable* FsmVariables::Find(std::string_view name) const {
  for (auto& v : vars_)
    if (v->Name() == name) return v.get();
  return nullptr;
}

// A name held by another kind counts as not found, which matters because Value<T>() hands out
// storage without checking the kind.
FsmVariable* FsmVariables::Find(std::string_view name, VarType type) const {
  FsmVariable* v = Find(name);
  return v && v->Type() == type ? v : nullptr;
}

// Adds to what the set already holds and does not clear it. It relies on Fail to throw, since the
// lines after a check use what was checked, as with *type.
void FsmVariables::Read(const Vanto::Json& list, Vanto::ContentContext& ctx) {
  if (!list.is_array()) ctx.Fail("variables must be a list of {\"name\", \"type\", \"value\"}");
  for (const Vanto::Json& vj : list) {
    if (!vj.is_object() || !vj.contains("name") || !vj["name"].is_string() || !vj.contains("type") ||
        !vj["type"].is_string())
      ctx.Fail("a variable needs {\"name\": text, \"type\": kind}, got " + vj.dump());
    std::string name = vj["name"].get<std::string>();
    auto type = VarTypeFromName(vj["type"].get<std::string>());
    if (!type)
      ctx.Fail("variable '" + name + "': unknown type \"" + vj["type"].get<std::string>() +
               "\" (int, float, bool, string, object, vector3)");
    for (auto it = vj.begin(); it != vj.end(); ++it)
      if (it.key() != "name" && it.key() != "type" && it.key() != "value")
        ctx.Fail("variable '" + name + "': unknown key '" + it.key() + "'");
    if (Find(name)) ctx.Fail("variable '" + name + "' is declared twice");
    FsmVariable& v = Add(name, *type);
    // Without a value the variable keeps its initial one: zero, false, empty or none, and 1, 1, 1,
    // 1 for a color.
    if (vj.contains("value")) {
      try {
        v.ReadValue(vj["value"], ctx);
      } catch (const std::exception& e) {
        ctx.Fail("variable '" + name + "': " + e.what());
      }
    }
  }
}

Vanto::Json FsmVariables::Write(Vanto::ContentContext& ctx) const {
  Vanto::Json out = Vanto::Json::array();
  for (auto& v : vars_)
    out.push_back({{"name", v->Name()}, {"type", VarTypeName(v->Type())}, {"value", v->WriteValue(ctx)}});
  return out;
}

FsmVariables& FsmGlobals::Variables() {
  FsmRuntime& rt = Runtime();
  if (!rt.globalsLoaded) LoadGlobals(rt);
  return rt.globals;
}

const std::vector<ActionWarning>& FsmGlobals::Warnings() { return Runtime().warnings; }

void FsmGlobals::AddWarning(ActionWarning warning) {
  auto& list = Runtime().warnings;
  // At 1000 entries the oldest is dropped before the new one is added, so the size stays at 1000.
  if (list.size() >= kWarningCapacity) list.erase(list.begin());
  list.push_back(std::move(warning));
}

void FsmGlobals::ClearWarnings() { Runtime().warnings.clear(); }

}  // namespace Statecraft
