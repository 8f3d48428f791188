// Machine and global variables: named, typed values that actions read and write through their
// inputs. Inputs bind to a variable by address when a machine loads, so a variable never moves
// once created. The globals belong to the running app and come from "Statecraft/Globals".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"

namespace Statecraft {

enum class VarType { Int, Float, Bool, String, Object, Vector3, Color };

const char* VarTypeName(VarType type);
std::optional<VarType> VarTypeFromName(std::string_view name);

// An object reference: an engine object (scene object or component) or an asset by path (a
// sprite, a sound clip). A destroyed object reads as none.
struct ObjectValue {
  Vanto::Ref<Vanto::Object> object;
  std::string assetPath;

  bool IsNone() const { return assetPath.empty() && !object; }
  template <class T>
  T* As() const {
    return dynamic_cast<T*>(object.Get());
  }
  // The asset of kind T at the path; null when there is none of that kind.
  template <class T>
  std::shared_ptr<T> Asset() const {
    return assetPath.empty() ? nullptr : Vanto::Resources::Load<T>(assetPath);
  }
  friend bool operator==(const ObjectValue& a, const ObjectValue& b) {
    return a.assetPath == b.assetPath && a.object == b.object;
  }
};

template <class T>
struct VarTypeOf;
template <> struct VarTypeOf<int> { static constexpr VarType value = VarType::Int; };
template <> struct VarTypeOf<float> { static constexpr VarType value = VarType::Float; };
template <> struct VarTypeOf<bool> { static constexpr VarType value = VarType::Bool; };
template <> struct VarTypeOf<std::string> { static constexpr VarType value = VarType::String; };
template <> struct VarTypeOf<ObjectValue> { static constexpr VarType value = VarType::Object; };
template <> struct VarTypeOf<Vanto::Vector3> { static constexpr VarType value = VarType::Vector3; };
template <> struct VarTypeOf<Vanto::Color> { static constexpr VarType value = VarType::Color; };

class FsmVariable {
public:
  FsmVariable(std::string name, VarType type) : name_(std::move(name)), type_(type) {}
  FsmVariable(const FsmVariable&) = delete;
  FsmVariable& operator=(const FsmVariable&) = delete;

  const std::string& Name() const { return name_; }
  VarType Type() const { return type_; }

  // The storage of kind T. Inputs are type-checked when they bind, so this does not check again;
  // code that looks a variable up by name goes through FsmVariables::Find(name, type).
  template <class T>
  T& Value() {
    if constexpr (std::is_same_v<T, int>) return i_;
    else if constexpr (std::is_same_v<T, float>) return f_;
    else if constexpr (std::is_same_v<T, bool>) return b_;
    else if constexpr (std::is_same_v<T, std::string>) return s_;
    else if constexpr (std::is_same_v<T, ObjectValue>) return o_;
    else if constexpr (std::is_same_v<T, Vanto::Vector3>) return v_;
    else if constexpr (std::is_same_v<T, Vanto::Color>) return c_;
    else static_assert(sizeof(T) == 0, "no variable of this kind");
  }
  template <class T>
  const T& Value() const {
    return const_cast<FsmVariable*>(this)->Value<T>();
  }

  int GetInt() const { return i_; }
  void SetInt(int v) { i_ = v; }
  float GetFloat() const { return f_; }
  void SetFloat(float v) { f_ = v; }
  bool GetBool() const { return b_; }
  void SetBool(bool v) { b_ = v; }
  const std::string& GetString() const { return s_; }
  void SetString(std::string v) { s_ = std::move(v); }

  // The value as content: {"name", "type", "value"}.
  void ReadValue(const Vanto::Json& j, Vanto::ContentContext& ctx);
  Vanto::Json WriteValue(Vanto::ContentContext& ctx) const;

private:
  std::string name_;
  VarType type_;
  int i_ = 0;
  float f_ = 0;
  bool b_ = false;
  std::string s_;
  Vanto::Vector3 v_{};
  Vanto::Color c_{1, 1, 1, 1};
  ObjectValue o_;
};

// A set of variables in the order they were declared.
class FsmVariables {
public:
  // Throws KeyError when the name is taken.
  FsmVariable& Add(std::string name, VarType type);
  FsmVariable* Find(std::string_view name) const;
  // Null when there is no variable of that name and kind.
  FsmVariable* Find(std::string_view name, VarType type) const;
  const std::vector<std::unique_ptr<FsmVariable>>& All() const { return vars_; }
  void Clear() { vars_.clear(); }

  // Content: a list of {"name": ..., "type": "int", "value": ...}. Errors name the variable.
  void Read(const Vanto::Json& list, Vanto::ContentContext& ctx);
  Vanto::Json Write(Vanto::ContentContext& ctx) const;

private:
  std::vector<std::unique_ptr<FsmVariable>> vars_;
};

// A warning of an action, kept for the content tools and tests.
struct ActionWarning {
  std::string machine;
  std::string state;
  std::string action;
  std::string message;
};

class FsmGlobals {
public:
  // The running app's global variables, read from "Statecraft/Globals" on first use (none when
  // the file does not exist). Throws FormatError when the file is broken.
  static FsmVariables& Variables();
  static FsmVariable* Find(std::string_view name, VarType type) { return Variables().Find(name, type); }

  // The action warning log of the running app, oldest first.
  static const std::vector<ActionWarning>& Warnings();
  static void AddWarning(ActionWarning warning);
  static void ClearWarnings();
};

}  // namespace Statecraft
