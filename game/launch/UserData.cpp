#include "game/launch/UserData.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"

namespace Game {
namespace {

using OJson = nlohmann::ordered_json;

[[noreturn]] void Fail(const std::string& what) { throw Vanto::FormatError("saved progress: " + what); }

bool FitsInt(const OJson& j) {
  if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max());
  const std::int64_t v = j.get<std::int64_t>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Deeper than any saved record (top, "Levels", one level): a deep value is damage, and refusing
// it while parsing keeps the recursive copy and destruction of deep trees off the stack.
constexpr std::size_t kMaxDepth = 16;

// Builds the document from parser events. The library's own builder looks every key up in the
// object's list of members, which makes a save of n levels cost n^2; here each open object has
// a hash index. A repeated key keeps its first place and takes the last value, as the library's
// builder does.
class OrderedBuilder {
public:
  using Members = OJson::object_t::Container;

  OJson root;
  std::string failure;

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(OJson::number_integer_t v) { return put(v); }
  bool number_unsigned(OJson::number_unsigned_t v) { return put(v); }
  bool number_float(OJson::number_float_t v, const std::string&) { return put(v); }
  bool string(std::string& v) { return put(std::move(v)); }
  bool binary(OJson::binary_t&) { return fail("binary data"); }
  bool start_object(std::size_t) { return open(OJson::object()); }
  bool start_array(std::size_t) { return open(OJson::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    Frame& f = open_.back();
    Members& members = *f.members;
    auto [it, fresh] = f.index.try_emplace(k, members.size());
    if (fresh) members.emplace_back(std::move(k), nullptr);
    slot_ = &members[it->second].second;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) { return fail(e.what()); }

private:
  struct Frame {
    OJson* value;
    Members* members;  // objects only
    std::unordered_map<std::string, std::size_t> index;
  };

  bool fail(std::string why) {
    if (failure.empty()) failure = std::move(why);
    return false;
  }
  // Where the next value goes. Parents get no new members while a child is open, so the
  // pointers kept in open_ stay valid.
  OJson* place() {
    if (open_.empty()) return &root;
    OJson& top = *open_.back().value;
    if (top.is_array()) {
      auto& items = top.get_ref<OJson::array_t&>();
      items.emplace_back();
      return &items.back();
    }
    return slot_;
  }
  template <class V>
  bool put(V&& v) {
    *place() = OJson(std::forward<V>(v));
    return true;
  }
  bool open(OJson empty) {
    if (open_.size() >= kMaxDepth) return fail("values nest deeper than " + std::to_string(kMaxDepth) + " levels");
    OJson* at = place();
    *at = std::move(empty);
    Members* members = at->is_object() ? static_cast<Members*>(&at->get_ref<OJson::object_t&>()) : nullptr;
    open_.push_back({at, members, {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<Frame> open_;
  OJson* slot_ = nullptr;
};

template <class T>
void ReadField(const OJson& obj, const char* key, T& out, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) Fail(where + "'" + key + "' is not true or false");
    out = it->template get<bool>();
  } else if constexpr (std::is_same_v<T, int>) {
    if (!it->is_number_integer() || !FitsInt(*it)) Fail(where + "'" + key + "' is not an integer");
    out = it->template get<int>();
  } else {
    if (!it->is_string()) Fail(where + "'" + key + "' is not a text");
    out = it->template get<std::string>();
  }
}

}  // namespace

const UserLevelData* UserLevelMap::Find(const std::string& id) const {
  auto it = m_Index.find(id);
  return it == m_Index.end() ? nullptr : &m_Records[it->second];
}

UserLevelData* UserLevelMap::Find(const std::string& id) {
  auto it = m_Index.find(id);
  return it == m_Index.end() ? nullptr : &m_Records[it->second];
}

bool UserLevelMap::Add(UserLevelData record) {
  if (!m_Index.emplace(record.ID, m_Records.size()).second) return false;
  m_Records.push_back(std::move(record));
  return true;
}

void UserData::MergeFrom(const UserData& other) {
  IsFirst = IsFirst && other.IsFirst;
  IsGuide = IsGuide || other.IsGuide;
  for (const UserLevelData& theirs : other.Levels) {
    UserLevelData* mine = Levels.Find(theirs.ID);
    if (!mine) {
      Levels.Add(theirs);
      continue;
    }
    mine->Type = std::max(mine->Type, theirs.Type);
    mine->IsTip = mine->IsTip || theirs.IsTip;
    mine->IsAnswer = mine->IsAnswer || theirs.IsAnswer;
  }
  for (int id : other.Achievements)
    if (std::find(Achievements.begin(), Achievements.end(), id) == Achievements.end()) Achievements.push_back(id);
}

void UserLevelMap::reserve(std::size_t n) {
  m_Records.reserve(n);
  m_Index.reserve(n);
}

namespace {

// A JSON string as the library writes it. Ids are almost always plain ASCII, written here
// directly; anything else goes through the library, which replaces broken UTF-8.
void AppendString(std::string& out, const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0x80) {
      out += OJson(text).dump(-1, ' ', false, OJson::error_handler_t::replace);
      return;
    }
  }
  static const char* const hex = "0123456789abcdef";
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}

const char* Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

// Written directly: a save happens in a frame, and building a document tree first costs
// several times the text itself.
std::string UserData::ToJson() const {
  std::string out;
  out.reserve(96 + Levels.size() * 72 + Achievements.size() * 4);
  out += "{\"IsFirst\":";
  out += Bool(IsFirst);
  out += ",\"IsGuide\":";
  out += Bool(IsGuide);
  out += ",\"SoundVolume\":";
  out += std::to_string(SoundVolume);
  out += ",\"IsSound\":";
  out += Bool(IsSound);
  out += ",\"Levels\":{";
  bool first = true;
  for (const UserLevelData& l : Levels) {
    if (!first) out += ',';
    first = false;
    AppendString(out, l.ID);
    out += ":{\"ID\":";
    AppendString(out, l.ID);
    out += ",\"Type\":";
    out += std::to_string(l.Type);
    out += ",\"IsTip\":";
    out += Bool(l.IsTip);
    out += ",\"IsAnswer\":";
    out += Bool(l.IsAnswer);
    out += '}';
  }
  out += "},\"Achievements\":[";
  for (std::size_t i = 0; i < Achievements.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(Achievements[i]);
  }
  out += "]}";
  return out;
}

UserData UserData::FromJson(std::string_view text) {
  // The parser takes a NUL for the end of the text, which would let anything after it pass.
  if (auto nul = text.find('\0'); nul != std::string_view::npos) Fail("a NUL byte at offset " + std::to_string(nul));
  OrderedBuilder builder;
  // Strict: bytes after the value are damage too.
  if (!OJson::sax_parse(text.begin(), text.end(), &builder, OJson::input_format_t::json, true))
    Fail("not JSON (" + (builder.failure.empty() ? std::string("broken text") : builder.failure) + ")");
  OJson& doc = builder.root;
  if (!doc.is_object()) Fail("not a JSON object");
  auto levels = doc.find("Levels");
  if (levels == doc.end() || !levels->is_object()) Fail("no \"Levels\" object");
  auto achievements = doc.find("Achievements");
  if (achievements == doc.end() || !achievements->is_array()) Fail("no \"Achievements\" array");

  UserData data;
  ReadField(doc, "IsFirst", data.IsFirst, "");
  ReadField(doc, "IsGuide", data.IsGuide, "");
  ReadField(doc, "SoundVolume", data.SoundVolume, "");
  ReadField(doc, "IsSound", data.IsSound, "");
  data.Levels.reserve(levels->size());
  for (auto it = levels->begin(); it != levels->end(); ++it) {
    const std::string where = "level \"" + it.key() + "\": ";
    if (!it->is_object()) Fail(where + "not an object");
    UserLevelData level;
    ReadField(*it, "Type", level.Type, where);
    ReadField(*it, "IsTip", level.IsTip, where);
    ReadField(*it, "IsAnswer", level.IsAnswer, where);
    // The member name is the key the game looks levels up by.
    level.ID = it.key();
    data.Levels.Add(std::move(level));
  }
  data.Achievements.reserve(achievements->size());
  for (const OJson& a : *achievements) {
    if (!a.is_number_integer() || !FitsInt(a)) Fail("an achievement id is not an integer");
    data.Achievements.push_back(a.get<int>());
  }
  return data;
}

}  // namespace Game
