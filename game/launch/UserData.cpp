#include "game/launch/UserData.h"

#include <cstdint>
#include <limits>
#include <type_traits>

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
  OJson doc = OJson::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) Fail("not JSON");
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
