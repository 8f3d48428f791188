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

std::string UserData::ToJson() const {
  OJson levels = OJson::object();
  for (const UserLevelData& l : Levels) {
    OJson& o = levels[l.ID];
    o["ID"] = l.ID;
    o["Type"] = l.Type;
    o["IsTip"] = l.IsTip;
    o["IsAnswer"] = l.IsAnswer;
  }
  OJson doc = OJson::object();
  doc["IsFirst"] = IsFirst;
  doc["IsGuide"] = IsGuide;
  doc["SoundVolume"] = SoundVolume;
  doc["IsSound"] = IsSound;
  doc["Levels"] = std::move(levels);
  doc["Achievements"] = Achievements;
  // Ids come from the tables; a broken byte there must not stop the save.
  return doc.dump(-1, ' ', false, OJson::error_handler_t::replace);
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
