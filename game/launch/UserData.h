// The player's saved progress as one record, and its JSON text: one compact object with the
// keys in declaration order, the levels in the order they were unlocked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Game {

// One level's progress. Type: 1 = unlocked, 2 = won (a level without a record is locked).
struct UserLevelData {
  std::string ID;
  int Type = 0;
  bool IsTip = false;
  bool IsAnswer = false;

  UserLevelData Clone() const { return *this; }
  bool operator==(const UserLevelData&) const = default;
};

// Level records by id, iterated in the order they were added.
class UserLevelMap {
public:
  const UserLevelData* Find(const std::string& id) const;
  UserLevelData* Find(const std::string& id);
  bool Contains(const std::string& id) const { return m_Index.count(id) != 0; }
  // False (and nothing changes) when the id already has a record.
  bool Add(UserLevelData record);
  std::size_t size() const { return m_Records.size(); }
  bool empty() const { return m_Records.empty(); }
  void reserve(std::size_t n);
  auto begin() const { return m_Records.begin(); }
  auto end() const { return m_Records.end(); }

private:
  std::vector<UserLevelData> m_Records;
  std::unordered_map<std::string, std::size_t> m_Index;
};

struct UserData {
  bool IsFirst = true;
  bool IsGuide = false;
  int SoundVolume = 60;
  bool IsSound = false;  // sound switched off
  UserLevelMap Levels;
  std::vector<int> Achievements;

  // Compact JSON, keys in declaration order.
  std::string ToJson() const;
  // Reads a saved text. Throws Vanto::FormatError when the text is not one JSON object (bytes
  // after it, a NUL byte, values nested deeper than a record has), lacks "Levels" or
  // "Achievements", or holds a value of the wrong kind. Other keys left out keep their
  // first-run values; unknown keys are ignored. Linear in the length of the text.
  static UserData FromJson(std::string_view text);
  // Adds what `other` reached and this record lacks: levels unlocked or won, tips and answers
  // seen, achievements, the first start and guide done. The sound settings stay this record's.
  void MergeFrom(const UserData& other);
};

}  // namespace Game
