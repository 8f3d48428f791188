// The typed inputs of actions. Each is a constant set in the machine's content or bound by name
// to a machine variable ({"var": "name"}) or a global variable ({"global": "name"}); null leaves
// it unset ("none"), which the actions that care test with IsNone(). Binding happens when the
// machine loads, so a wrong name or kind is a content error, never a failure during play.
#pragma once

#include <string>
#include <type_traits>

#include "engine/core/Fields.h"
#include "statecraft/FsmEvent.h"
#include "statecraft/FsmVariables.h"

namespace Vanto {

// Raw JSON fields, for classes that read a nested structure themselves.
template <>
struct FieldCodec<Json> {
  static void Read(const Json& j, Json& v, ContentContext&) { v = j; }
  static Json Write(const Json& v, ContentContext&) { return v; }
};

}  // namespace Vanto

namespace Statecraft {

class Fsm;

namespace detail {

// The machine whose actions are being read; inputs bind to its variables. Set for the duration
// of one machine's loading.
class BindScope {
public:
  explicit BindScope(const FsmVariables* machineVariables);
  ~BindScope();
  BindScope(const BindScope&) = delete;
  BindScope& operator=(const BindScope&) = delete;
  static const FsmVariables* Current();

private:
  const FsmVariables* previous_;
};

// Whether j is a binding ({"var": name} or {"global": name}).
bool IsBinding(const Vanto::Json& j);
// The variable j names, of the given kind; throws FormatError with the reason.
FsmVariable* Bind(const Vanto::Json& j, VarType type, bool& global);
Vanto::Json BindingJson(const FsmVariable& v, bool global);
void ReadObjectValue(const Vanto::Json& j, ObjectValue& v, Vanto::ContentContext& ctx);
Vanto::Json WriteObjectValue(const ObjectValue& v, Vanto::ContentContext& ctx);

}  // namespace detail

// A constant of kind T, or a binding to a variable of that kind, or none.
template <class T>
class FsmValue {
public:
  using ValueType = T;
  FsmValue() = default;
  FsmValue(T value) : value_(std::move(value)) {}  // NOLINT: a constant

  const T& Value() const { return var_ ? var_->template Value<T>() : value_; }
  // Writes through to the bound variable; an unset input takes no value.
  void Value(T value) {
    if (var_) var_->template Value<T>() = std::move(value);
    else if (!none_) value_ = std::move(value);
  }
  FsmValue& operator=(T value) {
    var_ = nullptr;
    none_ = false;
    value_ = std::move(value);
    return *this;
  }

  bool IsNone() const { return none_; }
  void SetNone() {
    none_ = true;
    var_ = nullptr;
    value_ = T{};
  }
  FsmVariable* Variable() const { return var_; }
  bool IsGlobal() const { return var_ && global_; }
  // Binds to a variable, which must be of kind T.
  void Bind(FsmVariable* v, bool global = false) {
    if (v && v->Type() != VarTypeOf<T>::value)
      throw Vanto::ArgumentError("variable \"" + v->Name() + "\" is " + VarTypeName(v->Type()) + ", not " +
                                 VarTypeName(VarTypeOf<T>::value));
    var_ = v;
    global_ = global;
    none_ = v == nullptr;
  }

private:
  T value_{};
  FsmVariable* var_ = nullptr;
  bool none_ = false;
  bool global_ = false;
};

using FsmInt = FsmValue<int>;
using FsmFloat = FsmValue<float>;
using FsmBool = FsmValue<bool>;
using FsmString = FsmValue<std::string>;
using FsmVector3 = FsmValue<Vanto::Vector3>;
using FsmColor = FsmValue<Vanto::Color>;

// An object reference: a scene object or component ({"ref": id}), or an asset by path.
class FsmObject : public FsmValue<ObjectValue> {
public:
  using FsmValue<ObjectValue>::FsmValue;
  using FsmValue<ObjectValue>::operator=;
  template <class T>
  T* As() const {
    return Value().template As<T>();
  }
  // The asset of kind T; null when unset or not of that kind.
  template <class T>
  std::shared_ptr<T> Asset() const {
    return Value().template Asset<T>();
  }
};

// An enumeration value: a number or a name of Vanto::EnumNames<E>; binds to int variables.
template <class E>
class FsmEnum {
public:
  FsmEnum() = default;
  FsmEnum(E value) : raw_(int(value)) {}  // NOLINT
  E Value() const { return E(raw_.Value()); }
  void Value(E value) { raw_.Value(int(value)); }
  FsmEnum& operator=(E value) {
    raw_ = int(value);
    return *this;
  }
  bool IsNone() const { return raw_.IsNone(); }
  void SetNone() { raw_.SetNone(); }
  FsmInt& Raw() { return raw_; }
  const FsmInt& Raw() const { return raw_; }

private:
  FsmInt raw_;
};

// A scene object: the machine's own object unless another is chosen ({"ref": id}) or an object
// variable names it. Content: "owner" (or leave it out), {"ref": id}, {"var": name}.
class FsmOwnerDefault {
public:
  FsmOwnerDefault() = default;
  static FsmOwnerDefault Owner() { return {}; }
  static FsmOwnerDefault Chosen(Vanto::Stagebit* s);

  bool IsOwner() const { return !chosen_ && !var_.Variable(); }
  // The object meant, for a machine; null when a chosen object is gone or unset.
  Vanto::Stagebit* Get(const Fsm& fsm) const;

  void Read(const Vanto::Json& j, Vanto::ContentContext& ctx);
  Vanto::Json Write(Vanto::ContentContext& ctx) const;

private:
  bool chosen_ = false;
  Vanto::Ref<Vanto::Object> object_;
  FsmObject var_;
};

// Where an event goes: the own machine ("self"), the machine of a given name on an object
// ({"object": <owner-or-chosen>, "fsmName": "..."}) or a machine component ({"fsm": {"ref": id}}).
class FsmEventTarget {
public:
  enum class Kind { Self, NamedMachine, Component };
  FsmEventTarget() = default;
  static FsmEventTarget Self() { return {}; }
  static FsmEventTarget Named(FsmOwnerDefault object, std::string fsmName);
  static FsmEventTarget Component(Fsm* fsm);

  Kind GetKind() const { return kind_; }
  const FsmOwnerDefault& Object() const { return object_; }
  const FsmString& FsmName() const { return fsmName_; }
  Fsm* Machine() const;

  void Read(const Vanto::Json& j, Vanto::ContentContext& ctx);
  Vanto::Json Write(Vanto::ContentContext& ctx) const;

private:
  Kind kind_ = Kind::Self;
  FsmOwnerDefault object_;
  FsmString fsmName_;
  Vanto::Ref<Vanto::Object> fsm_;
};

}  // namespace Statecraft

namespace Vanto {

template <class T>
struct FieldKind<Statecraft::FsmValue<T>> {
  static std::string Name() { return FieldKind<T>::Name() + " or variable"; }
};
template <> struct FieldKind<Statecraft::ObjectValue> { static std::string Name() { return "object"; } };
template <> struct FieldKind<Statecraft::FsmObject> { static std::string Name() { return "object or variable"; } };
template <class E>
struct FieldKind<Statecraft::FsmEnum<E>> {
  static std::string Name() { return FieldKind<E>::Name() + " (or int variable)"; }
};
template <> struct FieldKind<Statecraft::FsmEvent> { static std::string Name() { return "event"; } };
template <> struct FieldKind<Statecraft::FsmOwnerDefault> { static std::string Name() { return "owner or object"; } };
template <> struct FieldKind<Statecraft::FsmEventTarget> { static std::string Name() { return "event target"; } };

template <class T>
struct FieldCodec<Statecraft::FsmValue<T>> {
  static void Read(const Json& j, Statecraft::FsmValue<T>& v, ContentContext& ctx) {
    if (j.is_null()) {
      v.SetNone();
    } else if (Statecraft::detail::IsBinding(j)) {
      bool global = false;
      Statecraft::FsmVariable* var = Statecraft::detail::Bind(j, Statecraft::VarTypeOf<T>::value, global);
      v.Bind(var, global);
    } else {
      T value{};
      if constexpr (std::is_same_v<T, Statecraft::ObjectValue>) Statecraft::detail::ReadObjectValue(j, value, ctx);
      else FieldCodec<T>::Read(j, value, ctx);
      v = std::move(value);
    }
  }
  static Json Write(const Statecraft::FsmValue<T>& v, ContentContext& ctx) {
    if (v.Variable()) return Statecraft::detail::BindingJson(*v.Variable(), v.IsGlobal());
    if (v.IsNone()) return nullptr;
    if constexpr (std::is_same_v<T, Statecraft::ObjectValue>) return Statecraft::detail::WriteObjectValue(v.Value(), ctx);
    else return FieldCodec<T>::Write(v.Value(), ctx);
  }
};

template <>
struct FieldCodec<Statecraft::FsmObject> {
  static void Read(const Json& j, Statecraft::FsmObject& v, ContentContext& ctx) {
    FieldCodec<Statecraft::FsmValue<Statecraft::ObjectValue>>::Read(j, v, ctx);
  }
  static Json Write(const Statecraft::FsmObject& v, ContentContext& ctx) {
    return FieldCodec<Statecraft::FsmValue<Statecraft::ObjectValue>>::Write(v, ctx);
  }
};

template <class E>
struct FieldCodec<Statecraft::FsmEnum<E>> {
  static void Read(const Json& j, Statecraft::FsmEnum<E>& v, ContentContext& ctx) {
    if (j.is_string()) {
      E e{};
      FieldCodec<E>::Read(j, e, ctx);
      v = e;
    } else {
      FieldCodec<Statecraft::FsmInt>::Read(j, v.Raw(), ctx);
    }
  }
  static Json Write(const Statecraft::FsmEnum<E>& v, ContentContext& ctx) {
    if (v.Raw().Variable() || v.IsNone()) return FieldCodec<Statecraft::FsmInt>::Write(v.Raw(), ctx);
    return FieldCodec<E>::Write(v.Value(), ctx);
  }
};

template <>
struct FieldCodec<Statecraft::FsmEvent> {
  static void Read(const Json& j, Statecraft::FsmEvent& v, ContentContext&) {
    if (j.is_null()) v = {};
    else if (j.is_string()) v = Statecraft::FsmEvent(j.get<std::string>());
    else detail::ThrowKind("an event name or null", j);
  }
  static Json Write(const Statecraft::FsmEvent& v, ContentContext&) {
    return v.IsNone() ? Json(nullptr) : Json(v.Name());
  }
};

template <>
struct FieldCodec<Statecraft::FsmOwnerDefault> {
  static void Read(const Json& j, Statecraft::FsmOwnerDefault& v, ContentContext& ctx) { v.Read(j, ctx); }
  static Json Write(const Statecraft::FsmOwnerDefault& v, ContentContext& ctx) { return v.Write(ctx); }
};

template <>
struct FieldCodec<Statecraft::FsmEventTarget> {
  static void Read(const Json& j, Statecraft::FsmEventTarget& v, ContentContext& ctx) { v.Read(j, ctx); }
  static Json Write(const Statecraft::FsmEventTarget& v, ContentContext& ctx) { return v.Write(ctx); }
};

}  // namespace Vanto
