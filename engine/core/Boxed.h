// A boxed event argument: none, bool, int, float, string, an engine object or a shared record.
// Reading the wrong kind throws ArgumentError naming both kinds; it is never undefined.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>

#include "engine/core/Errors.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeTag.h"

namespace Vanto {

class Object;

class Boxed {
public:
  enum class Kind { None, Bool, Int, Float, String, Object, Record };

  struct Record {
    std::shared_ptr<void> value;
    const void* tag = nullptr;
    const char* typeName = "";
    friend bool operator==(const Record& a, const Record& b) { return a.value == b.value; }
  };

  Boxed() = default;
  Boxed(bool v) : value_(v) {}
  Boxed(int v) : value_(v) {}
  Boxed(float v) : value_(v) {}
  Boxed(double v) : value_(float(v)) {}
  Boxed(const char* v) : value_(std::string(v ? v : "")) {}
  Boxed(std::string v) : value_(std::move(v)) {}
  Boxed(std::string_view v) : value_(std::string(v)) {}
  Boxed(const Object* obj);
  Boxed(ObjectHandle h) : value_(h) {}

  template <class T>
  static Boxed FromRecord(std::shared_ptr<T> record) {
    Boxed b;
    b.value_ = Record{std::static_pointer_cast<void>(std::move(record)), TagOf<T>(), typeid(T).name()};
    return b;
  }

  Kind GetKind() const { return Kind(value_.index()); }
  static const char* KindName(Kind k);
  bool IsNone() const { return GetKind() == Kind::None; }

  bool AsBool() const { return Read<bool>(Kind::Bool); }
  int AsInt() const { return Read<int>(Kind::Int); }
  // Ints widen to float, as a caller passing 3 for a float argument expects.
  float AsFloat() const;
  const std::string& AsString() const { return Read<std::string>(Kind::String); }
  // The object, or null when it has been destroyed.
  Object* AsObject() const;
  template <class T>
  T* AsObject() const {
    return dynamic_cast<T*>(AsObject());
  }
  template <class T>
  std::shared_ptr<T> AsRecord() const {
    const Record& r = Read<Record>(Kind::Record);
    if (r.tag != TagOf<T>())
      throw ArgumentError(std::string("boxed record is ") + r.typeName + ", not " + typeid(T).name());
    return std::static_pointer_cast<T>(r.value);
  }

  friend bool operator==(const Boxed& a, const Boxed& b);

  // For logs: the value as text.
  std::string ToString() const;

private:
  template <class T>
  const T& Read(Kind want) const {
    if (GetKind() != want) ThrowKind(want);
    return std::get<T>(value_);
  }
  [[noreturn]] void ThrowKind(Kind want) const;

  std::variant<std::monostate, bool, int, float, std::string, ObjectHandle, Record> value_;
};

}  // namespace Vanto
