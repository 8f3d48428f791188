/*
 * Converts action inputs between JSON and their typed form, and finds the objects and machines
 * they mean during play. While a machine loads, a BindScope makes its variables current, and Bind
 * looks names up there or among the globals. The owner and event target types reset themselves
 * before reading, keep what content chose, and look up the live object when asked.
 */
#include "statecraft/FsmInputs.h"

#include "engine/core/Stagebit.h"
#include "statecraft/Fsm.h"

namespace Statecraft {

namespace detail {

namespace {
// One per thread, so machines loading on different threads do not see each other's variables. Null
// outside a scope; not owned.
thread_local const FsmVariables* currentScope = nullptr;

// Accepts an object or one of its components. Null or another kind of object gives null, because
// dynamic_cast passes null through.
Vanto::Stagebit* StagebitOf(Vanto::Object* o) {
  if (auto* s = dynamic_cast<Vanto::Stagebit*>(o)) return s;
  if (auto* c = dynamic_cast<Vanto::Component*>(o)) return c->GetStagebit();
  return nullptr;
}
}  // namespace

// Scopes nest: each remembers the one before it and puts it back, so they must end in reverse
// order, as locals do.
BindScope::BindScope(const FsmVariables* machineVariables) : previous_(currentScope) {
  currentScope = machineVariables;
}
BindScope::~BindScope() { currentScope = previous_; }
const FsmVariables* BindScope::Current() { return currentScope; }

// Exactly one key is required, so {"ref": id} or {"var": "a", "x": 1} is not a binding.
bool IsBinding(const Vanto::Json& j) {
  return j.is_object() && j.size() == 1 && (j.contains("var") || j.contains("global"));
}

// Call it only with a j that passed IsBinding, since "var" is read without checking that it is
// there. Kinds must match exactly: a float input cannot bind to an int variable.
FsmVariable* Bind(const Vanto::Json& j, VarType type, bool& global) {
  global = j.contains("global");
  const Vanto::Json& name = global ? j["global"] : j["var"];
  if (!name.is_string()) throw Vanto::FormatError("a variable binding needs a name, got " + j.dump());
  std::string n = name.get<std::string>();
  FsmVariable* v = nullptr;
  if (global) {
    v = FsmGlobals::Variables().Find(n);
    if (!v) throw Vanto::FormatError("unknown global variable \"" + n + "\"");
  } else {
    const FsmVariables* scope = BindScope::Current();
    if (!scope) throw Vanto::FormatError("machine variable \"" + n + "\" bound outside a machine");
    v = scope->Find(n);
    if (!v) throw Vanto::FormatError("unknown variable \"" + n + "\"");
  }
  if (v->Type() != type)
    throw Vanto::FormatError(std::string(global ? "global " : "") + "variable \"" + n + "\" is " +
                             VarTypeName(v->Type()) + ", not " + VarTypeName(type));
  return v;
}

Vanto::Json BindingJson(const FsmVariable& v, bool global) {
  return Vanto::Json{{global ? "global" : "var", v.Name()}};
}

// A text is an asset path, null leaves the value empty, and anything else is resolved as a
// reference.
void ReadObjectValue(const Vanto::Json& j, ObjectValue& v, Vanto::ContentContext& ctx) {
  v = {};
  if (j.is_null()) return;
  if (j.is_string()) {
    Vanto::Resources::CheckPath(j.get<std::string>());
    v.assetPath = j.get<std::string>();
    return;
  }
  v.object = ctx.Resolve(j);
}

Vanto::Json WriteObjectValue(const ObjectValue& v, Vanto::ContentContext& ctx) {
  if (!v.assetPath.empty()) return v.assetPath;
  return ctx.RefTo(v.object.Get());
}

}  // namespace detail

FsmOwnerDefault FsmOwnerDefault::Chosen(Vanto::Stagebit* s) {
  FsmOwnerDefault d;
  // Set even for a null s, so Get then returns null instead of falling back to the machine's own
  // object.
  d.chosen_ = true;
  d.object_ = s;
  return d;
}

// A bound variable comes before a chosen object, and the machine's own object is used only when
// neither is set. An empty variable therefore gives null, not the owner.
Vanto::Stagebit* FsmOwnerDefault::Get(const Fsm& fsm) const {
  if (var_.Variable()) return detail::StagebitOf(var_.Value().object.Get());
  if (chosen_) return detail::StagebitOf(object_.Get());
  return fsm.GetStagebit();
}

void FsmOwnerDefault::Read(const Vanto::Json& j, Vanto::ContentContext& ctx) {
  *this = {};
  if (j.is_null() || j == "owner") return;
  // Tested before the general object case, because a binding is a JSON object too and would
  // otherwise be resolved as a reference.
  if (detail::IsBinding(j)) {
    Vanto::FieldCodec<FsmObject>::Read(j, var_, ctx);
    return;
  }
  if (!j.is_object()) throw Vanto::FormatError("expected \"owner\", {\"ref\": id} or {\"var\": name}, got " + j.dump());
  chosen_ = true;
  object_ = ctx.Resolve(j);
}

Vanto::Json FsmOwnerDefault::Write(Vanto::ContentContext& ctx) const {
  if (var_.Variable()) return Vanto::FieldCodec<FsmObject>::Write(var_, ctx);
  if (chosen_) return ctx.RefTo(object_.Get());
  return "owner";
}

FsmEventTarget FsmEventTarget::Named(FsmOwnerDefault object, std::string fsmName) {
  FsmEventTarget t;
  t.kind_ = Kind::NamedMachine;
  t.object_ = std::move(object);
  if (fsmName.empty()) t.fsmName_.SetNone();
  else t.fsmName_ = std::move(fsmName);
  return t;
}

FsmEventTarget FsmEventTarget::Component(Fsm* fsm) {
  FsmEventTarget t;
  t.kind_ = Kind::Component;
  t.fsm_ = fsm;
  return t;
}

// The reference may hold the machine itself or the object carrying it. For the other target kinds
// it is unset, so the result is null.
Fsm* FsmEventTarget::Machine() const {
  Vanto::Object* o = fsm_.Get();
  if (auto* f = dynamic_cast<Fsm*>(o)) return f;
  if (auto* s = dynamic_cast<Vanto::Stagebit*>(o)) return s->GetComponent<Fsm>();
  return nullptr;
}

void FsmEventTarget::Read(const Vanto::Json& j, Vanto::ContentContext& ctx) {
  *this = {};
  if (j.is_null() || j == "self") return;
  if (!j.is_object())
    throw Vanto::FormatError("an event target is \"self\", {\"fsm\": {\"ref\": id}} or {\"object\": ..., \"fsmName\": ...}, got " + j.dump());
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "fsm" && it.key() != "object" && it.key() != "fsmName")
      throw Vanto::FormatError("event target: unknown key '" + it.key() + "'");
  if (j.contains("fsm")) {
    kind_ = Kind::Component;
    fsm_ = ctx.Resolve(j["fsm"]);
    // A reference that resolves to nothing is accepted; only an existing object without a machine
    // is an error.
    if (fsm_ && !Machine()) throw Vanto::FormatError("event target " + j["fsm"].dump() + " is not a state machine");
    return;
  }
  kind_ = Kind::NamedMachine;
  if (j.contains("object")) object_.Read(j["object"], ctx);
  // A left-out name must read as none, not as the constant empty text that the reset above leaves.
  // Thus {"object": "owner"} gives the own object and no machine name.
  fsmName_.SetNone();
  if (j.contains("fsmName")) Vanto::FieldCodec<FsmString>::Read(j["fsmName"], fsmName_, ctx);
}

Vanto::Json FsmEventTarget::Write(Vanto::ContentContext& ctx) const {
  switch (kind_) {
    case Kind::Self: return "self";
    case Kind::Component: return Vanto::Json{{"fsm", ctx.RefTo(fsm_.Get())}};
    case Kind::NamedMachine:
      return Vanto::Json{{"object", object_.Write(ctx)}, {"fsmName", Vanto::FieldCodec<FsmString>::Write(fsmName_, ctx)}};
  }
  return "self";
}

}  // namespace Statecraft
