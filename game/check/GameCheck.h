// What the game's content checks learn while the scenes and templates are built, for the checks
// that compare files with each other and with the tables once everything has been read.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Game::Check {

struct Place {
  std::string file;
  std::string place;
};

// One built scene or template.
struct BuiltFacts {
  bool scene = false;
  std::set<std::string> objectNames;
  std::map<int, Place> pickedItems;  // constant ItemID of a pick-up -> where
  std::map<int, Place> awarded;      // constant AchievementID -> where
};

// A transition on an event that nothing in its own file sends.
struct UnsentTransition {
  Place at;
  std::string event;
  bool strict = false;  // in a level scene
};

struct Facts {
  // Level scenes talk to the game only through state actions, so there an event nobody sends or
  // handles is a fault; other scenes and templates may be driven by name from code (a warning).
  std::set<std::string> levelScenes;        // files
  std::map<std::string, BuiltFacts> built;  // by file
  std::set<std::string> sentAnywhere;       // every event name any file sends
  std::vector<UnsentTransition> unsent;
};

Facts& Shared();

// The language keys every text should have; "en" is the fallback of all others.
inline const std::vector<std::string> kLanguages = {"en", "jp", "ko", "zh-cn", "zh-hk"};

}  // namespace Game::Check
