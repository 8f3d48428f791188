// Field reading and writing for content. A class declares its fields once:
//   void Fields(FieldVisitor& v) override { v("m_Speed", m_Speed); v("m_Target", m_Target); }
// and the same declaration reads a component from a scene file and writes it back (used to
// clone objects). Supported: int, float, bool, string, enums (number or registered name),
// vectors, colours, rectangles, lists, string maps, nested classes with Fields(), references
// to objects and components of the same file ({"ref": id}, with "path"/"component" to reach
// into an object's tree), assets by path, optional values, boxed values and call lists. Keys a
// class does not declare are an error naming the file, object and field; v.Required(...)
// declares a field whose key must be present.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Boxed.h"
#include "engine/core/CallList.h"
#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"

namespace Vanto {

using Json = nlohmann::json;

// The deepest nesting of arrays and objects accepted in text from outside the code (content,
// tables). Copying, writing and reading values recurse, so a deeper one could overflow the stack.
inline constexpr int kMaxJsonDepth = 256;

// Parses the JSON text of `what` (a file or resource name, for messages). Broken JSON, and
// nesting deeper than maxDepth (refused while parsing, before the value is built), throw
// ParseError "<what>: ...".
Json ParseJson(const std::uint8_t* begin, const std::uint8_t* end, const std::string& what, int maxDepth = kMaxJsonDepth);
inline Json ParseJson(const std::vector<std::uint8_t>& bytes, const std::string& what, int maxDepth = kMaxJsonDepth) {
  return ParseJson(bytes.data(), bytes.data() + bytes.size(), what, maxDepth);
}

// What reading or writing the fields of one file needs.
struct ContentContext {
  std::string file;   // for messages
  std::string where;  // "object 'A', component 'B'", set while a component is read
  std::unordered_map<std::string, ObjectHandle> ids;       // file-local id -> object
  std::unordered_map<ObjectHandle, std::string> idOf;      // object -> id, when writing
  bool allowHandles = false;  // clones may refer to objects outside the copied tree

  static std::string IdKey(const Json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }
  Object* Resolve(const Json& ref) const;
  // "file: where: ", the start of every message Fail throws.
  std::string Place() const;
  Json RefTo(const Object* obj) const;
  [[noreturn]] void Fail(const std::string& message) const;
};

template <class T, class Enable = void>
struct FieldCodec;

// How a field's kind reads in docs and editor schemas; specialised next to each codec.
template <class T, class Enable = void>
struct FieldKind {
  static std::string Name() { return "value"; }
};

// One declared field as the describing visitor sees it.
struct FieldInfo {
  std::string name;
  std::string kind;
  Json defaultValue;  // the field's value as content would write it
  bool required = false;
};

// Names for an enum in content; specialise with a list of (name, value).
template <class E>
struct EnumNames {
  static inline const std::vector<std::pair<std::string, E>> values{};
};

class FieldVisitor {
public:
  // Reads fields from `in`.
  FieldVisitor(const Json& in, ContentContext& ctx) : in_(&in), ctx_(ctx) {}
  // Writes fields into *out.
  FieldVisitor(Json* out, ContentContext& ctx) : out_(out), ctx_(ctx) {}
  // Lists the fields with their kinds and current values (docs, editor schemas).
  FieldVisitor(std::vector<FieldInfo>* describe, ContentContext& ctx) : describe_(describe), ctx_(ctx) {}

  bool Reading() const { return in_ != nullptr; }
  bool Describing() const { return describe_ != nullptr; }
  ContentContext& Context() { return ctx_; }

  template <class T>
  void operator()(std::string_view name, T& value) {
    if (in_) {
      auto it = in_->find(name);
      if (it == in_->end()) return;  // a missing key keeps the field's default
      markSeen(it.key());
      try {
        FieldCodec<T>::Read(*it, value, ctx_);
      } catch (const std::exception& e) {
        ctx_.Fail("field '" + std::string(name) + "': " + e.what());
      }
    } else if (describe_) {
      describe_->push_back({std::string(name), FieldKind<T>::Name(), FieldCodec<T>::Write(value, ctx_)});
    } else {
      (*out_)[std::string(name)] = FieldCodec<T>::Write(value, ctx_);
    }
  }

  // Like operator(), but reading fails when the key is missing; writing is the same. A missing
  // key throws at once, unless DeferRequired() was called: then it is only listed in
  // MissingKeys() and the reader decides (tables name the record, overrides need no full set).
  template <class T>
  void Required(std::string_view name, T& value) {
    if (in_) {
      required_.emplace_back(name);
      if (!in_->is_object() || !in_->contains(name)) {
        if (!deferRequired_) ctx_.Fail("missing required key '" + std::string(name) + "'");
        missing_.emplace_back(name);
        return;
      }
    }
    (*this)(name, value);
    if (describe_) describe_->back().required = true;
  }
  void DeferRequired() { deferRequired_ = true; }
  // While reading: the keys declared required, and those of them the input lacks (deferred).
  const std::vector<std::string>& RequiredKeys() const { return required_; }
  const std::vector<std::string>& MissingKeys() const { return missing_; }

  // Keys of the input that no field declared.
  std::vector<std::string> UnknownKeys() const {
    std::vector<std::string> out;
    // Keys are unique, so as many seen as there are keys means every one was declared.
    if (!in_ || !in_->is_object() || seen_.size() == in_->size()) return out;
    for (auto it = in_->begin(); it != in_->end(); ++it)
      if (std::find(seen_.begin(), seen_.end(), &it.key()) == seen_.end()) out.push_back(it.key());
    return out;
  }

private:
  // Keys are held by their address in the input: reading a component's fields is on the path
  // of every object built, and a set of copied names cost an allocation per field.
  void markSeen(const std::string& key) {
    if (std::find(seen_.begin(), seen_.end(), &key) == seen_.end()) seen_.push_back(&key);
  }

  const Json* in_ = nullptr;
  Json* out_ = nullptr;
  std::vector<FieldInfo>* describe_ = nullptr;
  ContentContext& ctx_;
  std::vector<const std::string*> seen_;
  std::vector<std::string> required_;
  std::vector<std::string> missing_;
  bool deferRequired_ = false;
};

namespace detail {
[[noreturn]] void ThrowKind(const char* want, const Json& got);
// A JSON integer, or a whole float, inside the int range; anything else throws FormatError (no
// value wraps or is cast out of range).
int ReadInt(const Json& j);
// A JSON number inside the float range.
float ReadNumber(const Json& j);
std::vector<float> ReadFloats(const Json& j, std::size_t min, std::size_t max);
template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) { t.Fields(v); };
}  // namespace detail

template <> struct FieldKind<int> { static std::string Name() { return "int"; } };
template <> struct FieldKind<float> { static std::string Name() { return "float"; } };
template <> struct FieldKind<double> { static std::string Name() { return "number"; } };
template <> struct FieldKind<bool> { static std::string Name() { return "bool"; } };
template <> struct FieldKind<std::string> { static std::string Name() { return "text"; } };
template <> struct FieldKind<Vector2> { static std::string Name() { return "vector2"; } };
template <> struct FieldKind<Vector3> { static std::string Name() { return "vector3"; } };
template <> struct FieldKind<Vector4> { static std::string Name() { return "vector4"; } };
template <> struct FieldKind<Color> { static std::string Name() { return "colour"; } };
template <> struct FieldKind<Rect> { static std::string Name() { return "rectangle"; } };
template <> struct FieldKind<Boxed> { static std::string Name() { return "boxed value"; } };
template <> struct FieldKind<Json> { static std::string Name() { return "JSON"; } };
template <class E>
struct FieldKind<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Name() {
    std::string out = "one of";
    const char* sep = " ";
    for (auto& [name, value] : EnumNames<E>::values) {
      out += sep + name;
      sep = ", ";
    }
    return EnumNames<E>::values.empty() ? "enumeration number" : out;
  }
};
template <class T>
struct FieldKind<std::vector<T>> {
  static std::string Name() { return "list of " + FieldKind<T>::Name(); }
};

template <>
struct FieldCodec<int> {
  static void Read(const Json& j, int& v, ContentContext&) { v = detail::ReadInt(j); }
  static Json Write(int v, ContentContext&) { return v; }
};
template <>
struct FieldCodec<float> {
  static void Read(const Json& j, float& v, ContentContext&) { v = detail::ReadNumber(j); }
  static Json Write(float v, ContentContext&) { return v; }
};
template <>
struct FieldCodec<double> {
  static void Read(const Json& j, double& v, ContentContext&) {
    if (!j.is_number()) detail::ThrowKind("number", j);
    v = j.get<double>();
  }
  static Json Write(double v, ContentContext&) { return v; }
};
template <>
struct FieldCodec<bool> {
  static void Read(const Json& j, bool& v, ContentContext&) {
    if (!j.is_boolean()) detail::ThrowKind("true or false", j);
    v = j.get<bool>();
  }
  static Json Write(bool v, ContentContext&) { return v; }
};
template <>
struct FieldCodec<std::string> {
  static void Read(const Json& j, std::string& v, ContentContext&) {
    if (j.is_null()) {
      v.clear();
      return;
    }
    if (!j.is_string()) detail::ThrowKind("text", j);
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, ContentContext&) { return v; }
};
template <>
struct FieldCodec<Vector2> {
  static void Read(const Json& j, Vector2& v, ContentContext&) {
    auto f = detail::ReadFloats(j, 2, 2);
    v = {f[0], f[1]};
  }
  static Json Write(Vector2 v, ContentContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vector3> {
  static void Read(const Json& j, Vector3& v, ContentContext&) {
    auto f = detail::ReadFloats(j, 2, 3);
    v = {f[0], f[1], f.size() > 2 ? f[2] : 0.0f};
  }
  static Json Write(Vector3 v, ContentContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vector4> {
  static void Read(const Json& j, Vector4& v, ContentContext&) {
    auto f = detail::ReadFloats(j, 4, 4);
    v = {f[0], f[1], f[2], f[3]};
  }
  static Json Write(Vector4 v, ContentContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Colours are [r, g, b] or [r, g, b, a] with components 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static void Read(const Json& j, Color& v, ContentContext&);
  static Json Write(Color v, ContentContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};
template <>
struct FieldCodec<Rect> {
  static void Read(const Json& j, Rect& v, ContentContext&) {
    auto f = detail::ReadFloats(j, 4, 4);
    v = {f[0], f[1], f[2], f[3]};
  }
  static Json Write(Rect v, ContentContext&) { return Json::array({v.x, v.y, v.width, v.height}); }
};
template <>
struct FieldCodec<Boxed> {
  static void Read(const Json& j, Boxed& v, ContentContext& ctx);
  static Json Write(const Boxed& v, ContentContext& ctx);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& j, E& v, ContentContext&) {
    if (j.is_number()) {
      v = E(detail::ReadInt(j));
      return;
    }
    if (j.is_string()) {
      for (auto& [name, value] : EnumNames<E>::values)
        if (name == j.get<std::string>()) {
          v = value;
          return;
        }
      throw FormatError("unknown name \"" + j.get<std::string>() + "\"");
    }
    detail::ThrowKind("a number or a name", j);
  }
  static Json Write(E v, ContentContext&) {
    for (auto& [name, value] : EnumNames<E>::values)
      if (value == v) return name;
    return int(v);
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, ContentContext& ctx) {
    if (!j.is_array()) detail::ThrowKind("a list", j);
    std::vector<T> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<T>::Read(j[i], out[i], ctx);
      } catch (const std::exception& e) {
        throw FormatError("item " + std::to_string(i) + ": " + e.what());
      }
    }
    v = std::move(out);
  }
  static Json Write(const std::vector<T>& v, ContentContext& ctx) {
    Json out = Json::array();
    for (auto& item : v) out.push_back(FieldCodec<T>::Write(item, ctx));
    return out;
  }
};

// An optional value: null is none, anything else reads as T. A missing key leaves the field as
// the class set it (none unless it gives a default), like every other field.
template <class T>
struct FieldCodec<std::optional<T>> {
  static void Read(const Json& j, std::optional<T>& v, ContentContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    T value = v ? *v : T{};
    FieldCodec<T>::Read(j, value, ctx);
    v = std::move(value);
  }
  static Json Write(const std::optional<T>& v, ContentContext& ctx) {
    return v ? Json(FieldCodec<T>::Write(*v, ctx)) : Json(nullptr);
  }
};

template <class M>
struct MapCodec {
  using T = typename M::mapped_type;
  static void Read(const Json& j, M& v, ContentContext& ctx) {
    if (!j.is_object()) detail::ThrowKind("an object of named values", j);
    M out;
    for (auto it = j.begin(); it != j.end(); ++it) {
      try {
        FieldCodec<T>::Read(it.value(), out[it.key()], ctx);
      } catch (const std::exception& e) {
        throw FormatError("key \"" + it.key() + "\": " + e.what());
      }
    }
    v = std::move(out);
  }
  static Json Write(const M& v, ContentContext& ctx) {
    Json out = Json::object();
    for (auto& [k, item] : v) out[k] = FieldCodec<T>::Write(item, ctx);
    return out;
  }
};
template <class T>
struct FieldCodec<std::map<std::string, T>> : MapCodec<std::map<std::string, T>> {};
template <class T>
struct FieldCodec<std::unordered_map<std::string, T>> : MapCodec<std::unordered_map<std::string, T>> {};

// Nested classes with their own Fields().
template <class T>
struct FieldCodec<T, std::enable_if_t<detail::HasFields<T> && !std::is_base_of_v<Object, T>>> {
  static void Read(const Json& j, T& v, ContentContext& ctx) {
    if (!j.is_object()) detail::ThrowKind("an object", j);
    FieldVisitor fv(j, ctx);
    // The enclosing field adds the file and place; an inner field's message already has them.
    const std::string place = ctx.Place();
    try {
      v.Fields(fv);
    } catch (const FormatError& e) {
      std::string_view m = e.what();
      if (!place.empty() && m.starts_with(place)) throw FormatError(std::string(m.substr(place.size())));
      throw;
    }
    auto unknown = fv.UnknownKeys();
    if (!unknown.empty()) throw FormatError("unknown field '" + unknown.front() + "'");
  }
  static Json Write(T& v, ContentContext& ctx) {
    Json out = Json::object();
    FieldVisitor fv(&out, ctx);
    v.Fields(fv);
    return out;
  }
  static Json Write(const T& v, ContentContext& ctx) { return Write(const_cast<T&>(v), ctx); }
};

// References to objects or components: null, {"ref": id} (same file) or {"handle": n} (clones).
template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(const Json& j, Ref<T>& v, ContentContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    Object* o = ctx.Resolve(j);
    if (!o) {
      v = nullptr;
      return;
    }
    T* t = nullptr;
    if constexpr (std::is_same_v<T, Stagebit>) {
      if (auto* s = dynamic_cast<Stagebit*>(o)) t = s;
      else if (auto* c = dynamic_cast<Component*>(o)) t = c->GetStagebit();
    } else if constexpr (std::is_base_of_v<Component, T>) {
      if (auto* s = dynamic_cast<Stagebit*>(o)) t = s->GetComponent<T>();
      else t = dynamic_cast<T*>(o);
    } else {
      t = dynamic_cast<T*>(o);
    }
    if (!t) throw FormatError("reference " + j.dump() + " is not a " + std::string(typeid(T).name()));
    v = t;
  }
  static Json Write(const Ref<T>& v, ContentContext& ctx) { return ctx.RefTo(v.Get()); }
};

// An asset named by path; loaded when the field is read. A missing asset is a logged error and
// an empty reference (the path is kept for messages).
template <class T>
class AssetRef {
public:
  AssetRef() = default;
  explicit AssetRef(std::string path) : path_(std::move(path)) { Load(); }
  const std::string& Path() const { return path_; }
  T* Get() const { return asset_.get(); }
  const std::shared_ptr<T>& Shared() const { return asset_; }
  T* operator->() const { return asset_.get(); }
  explicit operator bool() const { return bool(asset_); }

private:
  void Load() {
    if (path_.empty()) return;
    asset_ = Resources::Load<T>(path_);
  }
  std::string path_;
  std::shared_ptr<T> asset_;
};

template <class T>
struct FieldCodec<AssetRef<T>> {
  static void Read(const Json& j, AssetRef<T>& v, ContentContext& ctx) {
    if (j.is_null()) {
      v = {};
      return;
    }
    if (!j.is_string()) detail::ThrowKind("an asset path", j);
    v = AssetRef<T>(j.get<std::string>());
    if (!v && !v.Path().empty())
      Debug::LogError(ctx.file + ": " + ctx.where + ": missing asset \"" + v.Path() + "\"");
  }
  static Json Write(const AssetRef<T>& v, ContentContext&) {
    return v.Path().empty() ? Json(nullptr) : Json(v.Path());
  }
};

template <class T>
struct FieldKind<Ref<T>> {
  static std::string Name() { return "reference"; }
};
template <class T>
struct FieldKind<AssetRef<T>> {
  static std::string Name() { return "asset path"; }
};
template <>
struct FieldKind<CallList> {
  static std::string Name() { return "call list"; }
};
template <class T>
struct FieldKind<std::map<std::string, T>> {
  static std::string Name() { return "map of " + FieldKind<T>::Name(); }
};

template <>
struct FieldCodec<CallList> {
  static void Read(const Json& j, CallList& v, ContentContext& ctx) { FieldCodec<std::vector<BoundCall>>::Read(j, v.calls, ctx); }
  static Json Write(const CallList& v, ContentContext& ctx) { return FieldCodec<std::vector<BoundCall>>::Write(v.calls, ctx); }
};

}  // namespace Vanto
