/*
 * Converts, compares and prints the boxed variant. GetKind casts the variant's index to Kind, so
 * the enumerators and the variant's alternatives must stay in the same order.
 */
#include "engine/core/Boxed.h"

#include "engine/core/Object.h"

namespace Vanto {

// A null pointer gives an empty handle, so the value is still of kind Object and IsNone is false.
Boxed::Boxed(const Object* obj) : value_(obj ? obj->Handle() : ObjectHandle{}) {}

const char* Boxed::KindName(Kind k) {
  switch (k) {
    case Kind::None: return "none";
    case Kind::Bool: return "bool";
    case Kind::Int: return "int";
    case Kind::Float: return "float";
    case Kind::String: return "string";
    case Kind::Object: return "object";
    case Kind::Record: return "record";
  }
  return "?";
}

void Boxed::ThrowKind(Kind want) const {
  throw ArgumentError(std::string("boxed value is ") + KindName(GetKind()) + ", not " + KindName(want));
}

float Boxed::AsFloat() const {
  if (GetKind() == Kind::Int) return float(std::get<int>(value_));
  return Read<float>(Kind::Float);
}

Object* Boxed::AsObject() const {
  return detail::ResolveHandle(Read<ObjectHandle>(Kind::Object));
}

bool operator==(const Boxed& a, const Boxed& b) {
  // Kinds are not converted here, unlike in AsFloat: int 1 and float 1 are unequal. Two records
  // are equal when they share the same pointer, whatever their contents.
  if (a.value_.index() != b.value_.index()) return false;
  return a.value_ == b.value_;
}

std::string Boxed::ToString() const {
  switch (GetKind()) {
    case Kind::None: return "none";
    case Kind::Bool: return AsBool() ? "true" : "false";
    case Kind::Int: return std::to_string(AsInt());
    case Kind::Float: return std::to_string(std::get<float>(value_));
    case Kind::String: return AsString();
    case Kind::Object: {
      Object* o = AsObject();
      return o ? o->Name() : std::string("none (destroyed)");
    }
    case Kind::Record: return std::string("record ") + std::get<Record>(value_).typeName;
  }
  return "?";
}

}  // namespace Vanto
