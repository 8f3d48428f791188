/*
 * Turns JSON into typed values and back. ParseJson produces the document under a nesting limit,
 * ContentContext maps reference ids to live objects and objects to ids, and the detail readers
 * check kind and range before they convert. The Color and Boxed codecs are built on these readers
 * and on the context. Rejected input is reported as a FormatError, or its subtype ParseError, so a
 * caller can catch one type.
 */
#include "engine/core/Fields.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/core/App.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"

namespace Vanto {

namespace {
// Thrown out of the parser callback to stop the parse at once; a type of its own lets ParseJson
// tell the depth limit from the library's syntax errors.
struct TooDeep {
  std::size_t depth;
};
}  // namespace

Json ParseJson(const std::uint8_t* begin, const std::uint8_t* end, const std::string& what, int maxDepth) {
  const Json::parser_callback_t limit = [maxDepth](int depth, Json::parse_event_t event, Json&) {
    // The outermost bracket arrives with depth 0, so with maxDepth 2 the text [[1]] passes and the
    // third bracket of [[[1]]] throws.
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) && depth >= maxDepth)
      throw TooDeep{std::size_t(depth)};
    return true;
  };
  try {
    return Json::parse(begin, end, limit);
  } catch (const TooDeep&) {
    throw ParseError(what + ": arrays and objects nest deeper than " + std::to_string(maxDepth) + " levels");
  } catch (const Json::exception& e) {
    throw ParseError(what + ": " + e.what());
  }
}

Object* ContentContext::Resolve(const Json& ref) const {
  if (ref.is_object() && ref.contains("ref")) {
    // The key set is closed, so a misspelt "path" fails here instead of quietly giving the
    // starting object.
    for (auto k = ref.begin(); k != ref.end(); ++k)
      if (k.key() != "ref" && k.key() != "path" && k.key() != "component")
        throw FormatError("reference " + ref.dump() + ": unknown key '" + k.key() + "'");
    auto it = ids.find(IdKey(ref["ref"]));
    if (it == ids.end()) throw FormatError("unknown reference id " + ref["ref"].dump());
    Object* o = App::Require().GetWorld().Resolve(it->second);
    // A null from the world is returned as null even when a path or component was asked for.
    if (!o || (!ref.contains("path") && !ref.contains("component"))) return o;
    // Into an object's tree, typically a template instance: {"ref": id, "path": "Lid/Knob"}.
    auto* s = dynamic_cast<Stagebit*>(o);
    if (!s) throw FormatError("reference " + ref.dump() + ": a path or component starts at an object, not a component");
    // Checked ahead of get, which would otherwise throw the library's own exception type, missed
    // by the FormatError catch below.
    for (const char* key : {"path", "component"})
      if (ref.contains(key) && !ref[key].is_string())
        throw FormatError("reference " + ref.dump() + ": \"" + key + "\" must be text");
    try {
      // The path is walked first, so the component is looked up on the object it leads to.
      if (ref.contains("path")) s = detail::FindPath(s, ref["path"].get<std::string>());
      if (ref.contains("component")) return detail::FindComponent(s, ref["component"].get<std::string>());
    } catch (const FormatError& e) {
      throw FormatError("reference " + ref.dump() + ": " + e.what());
    }
    return s;
  }
  if (allowHandles && ref.is_object() && ref.contains("handle") && ref["handle"].is_number_unsigned()) {
    std::uint64_t bits = ref["handle"].get<std::uint64_t>();
    // The high 32 bits go first and the low 32 second: 4294967298 becomes {1, 2}.
    return App::Require().GetWorld().Resolve({std::uint32_t(bits >> 32), std::uint32_t(bits)});
  }
  // A JSON null lands here as well, so callers must handle it beforehand, as the Boxed codec does.
  throw FormatError("expected a reference {\"ref\": id} or null, got " + ref.dump());
}

// Prefers the content id; an object without one is written by handle, which Resolve accepts only
// while allowHandles is set.
Json ContentContext::RefTo(const Object* obj) const {
  if (!obj) return nullptr;
  auto it = idOf.find(obj->Handle());
  if (it != idOf.end()) return Json{{"ref", it->second}};
  return Json{{"handle", obj->Handle().Bits()}};
}

std::string ContentContext::Place() const {
  std::string text = file;
  if (!where.empty()) text += ": " + where;
  return text + ": ";
}

void ContentContext::Fail(const std::string& message) const { throw FormatError(Place() + message); }

namespace detail {

// Must throw on every path, since ReadInt and ReadFloats end in this call instead of a return.
// Long values are cut to 37 characters plus dots, 40 in all.
void ThrowKind(const char* want, const Json& got) {
  std::string shown = got.dump();
  if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
  throw FormatError(std::string("expected ") + want + ", got " + got.type_name() + " " + shown);
}

int ReadInt(const Json& j) {
  constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  auto outside = [&] {
    throw FormatError("expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + j.dump());
  };
  // Must come before the signed test, which is true for unsigned values too: 18446744073709551615
  // read as int64 would wrap to -1 and pass the range check.
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > std::uint64_t(hi)) outside();
    return int(j.get<std::uint64_t>());
  }
  if (j.is_number_integer()) {
    const std::int64_t n = j.get<std::int64_t>();
    if (n < lo || n > hi) outside();
    return int(n);
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // Compared as doubles before any cast: casting a value outside the range is undefined.
    if (!(d >= double(lo) && d <= double(hi))) {
      // A whole number such as 3e9 gets the range message, while 3000000000.5 is reported as not
      // an integer.
      if (d == std::trunc(d)) outside();
      ThrowKind("integer", j);
    }
    // 2.0 is accepted as 2, but 2.5 is refused, never rounded.
    if (d != std::trunc(d)) ThrowKind("integer", j);
    return int(d);
  }
  ThrowKind("integer", j);
}

float ReadNumber(const Json& j) {
  if (!j.is_number()) ThrowKind("a number", j);
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // Narrowing a double beyond the float range is undefined, so 1e39 is refused first. Integers
    // skip this test because even the largest 64-bit one, about 1.8e19, fits the range.
    constexpr double most = double(std::numeric_limits<float>::max());
    if (!(d >= -most && d <= most)) throw FormatError("expected a number within the float range, got " + j.dump());
  }
  return j.get<float>();
}

std::vector<float> ReadFloats(const Json& j, std::size_t min, std::size_t max) {
  std::vector<float> out;
  if (j.is_array()) {
    if (j.size() < min || j.size() > max)
      throw FormatError("expected " + std::to_string(min) + (min == max ? "" : " to " + std::to_string(max)) +
                        " numbers, got " + std::to_string(j.size()));
    for (auto& v : j) out.push_back(ReadNumber(v));
    return out;
  }
  if (j.is_object()) {
    static const char* keys[] = {"x", "y", "z", "w"};
    // Keys are taken in order up to the first absent one, which is an error only below min: with
    // min 2 and max 3, {"x": 1, "y": 2} gives two floats. max must not exceed the four names.
    for (std::size_t i = 0; i < max; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end()) {
        if (i < min) throw FormatError(std::string("missing ") + keys[i]);
        break;
      }
      out.push_back(ReadNumber(*it));
    }
    return out;
  }
  ThrowKind("a list of numbers", j);
}

}  // namespace detail

void FieldCodec<Color>::Read(const Json& j, Color& v, ContentContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() == 7 || s.size() == 9) {
      if (s[0] == '#') {
        char* end = nullptr;
        unsigned long n = std::strtoul(s.c_str() + 1, &end, 16);
        // A character that is not a hex digit stops strtoul early, so "#12G456" leaves end short
        // of the terminator and falls through to the error.
        if (end && *end == '\0') {
          // Six digits gain an opaque alpha byte, so both forms unpack alike: #FF8000 becomes
          // FF8000FF, giving 1, 0.502, 0, 1.
          if (s.size() == 7) n = (n << 8) | 0xff;
          v = {float((n >> 24) & 0xff) / 255.0f, float((n >> 16) & 0xff) / 255.0f, float((n >> 8) & 0xff) / 255.0f,
               float(n & 0xff) / 255.0f};
          return;
        }
      }
    }
    throw FormatError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
  }
  auto f = detail::ReadFloats(j, 3, 4);
  v = {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
}

void FieldCodec<Boxed>::Read(const Json& j, Boxed& v, ContentContext& ctx) {
  // The integer test has to precede the general number test, which also matches integers: 3 is
  // boxed as an int, 3.0 as a float.
  if (j.is_null()) v = Boxed();
  else if (j.is_boolean()) v = Boxed(j.get<bool>());
  else if (j.is_number_integer()) v = Boxed(detail::ReadInt(j));
  else if (j.is_number()) v = Boxed(detail::ReadNumber(j));
  else if (j.is_string()) v = Boxed(j.get<std::string>());
  else if (j.is_object()) v = Boxed(static_cast<const Object*>(ctx.Resolve(j)));
  else detail::ThrowKind("a value (bool, number, text or reference)", j);
}

Json FieldCodec<Boxed>::Write(const Boxed& v, ContentContext& ctx) {
  switch (v.GetKind()) {
    case Boxed::Kind::None: return nullptr;
    case Boxed::Kind::Bool: return v.AsBool();
    case Boxed::Kind::Int: return v.AsInt();
    case Boxed::Kind::Float: return v.AsFloat();
    case Boxed::Kind::String: return v.AsString();
    case Boxed::Kind::Object: return ctx.RefTo(v.AsObject());
    // Read has no JSON form that yields a record, so writing one fails instead of losing the
    // value.
    case Boxed::Kind::Record: throw FormatError("a record argument cannot be written to content");
  }
  return nullptr;
}

}  // namespace Vanto
