// The player's progress: levels unlocked and won, tips and answers, achievements, the intro and
// guide flags and the sound setting. Kept in memory, saved as JSON in one encrypted file under
// the package identifier. A change asks for a save through the execute table, so any number of
// changes in a frame cost one write at the end of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/KDSingleton.h"
#include "game/launch/UserData.h"

namespace Game {

class LWUserDataManager : public Kordo::KDSingleton<LWUserDataManager> {
public:
  static constexpr const char* DefaultDataName = "UserData";
  static constexpr const char* FileEnding = ".kordo";
  // A save that cannot be read is moved aside under its name followed by this.
  static constexpr const char* DamagedEnding = ".damaged";

  // Registers the save with the execute table, then loads the progress, or creates and writes
  // the first-run record. Needs the level table and LWConfig. A damaged save is kept aside, the
  // backup is tried, and only then a first run is made.
  void Init(std::string_view dataName = {});

  int SoundVolume() const { return m_UserData.SoundVolume; }
  // Also switches the sound off at 0 or below; the caller asks for the save.
  void SoundVolume(int value);
  bool IsSound() const { return m_UserData.IsSound; }
  void IsSound(bool value) { m_UserData.IsSound = value; }
  bool IsFrist() const { return m_UserData.IsFirst; }
  // Honoured only while the first start is not done yet; saves.
  void IsFrist(bool value);
  bool IsGuide() const { return m_UserData.IsGuide; }
  // Honoured only until the guide has been shown; saves.
  void IsGuide(bool value);

  const std::vector<std::string>& LevelLockAnimates() const { return m_LevelLockAnimates; }
  const std::string& CurLevelWinAnimate() const { return m_CurLevelWinAnimate; }
  void ClearCurLevelWinAnimate() { m_CurLevelWinAnimate.clear(); }

  // A copy of the level's record, or none when the level is locked.
  std::optional<UserLevelData> GetLevelData(const std::string& levelID) const;

  bool IsAchievement(int ID) const;
  void SetAchievement(int ID);

  void ChangeLevelDataTip(const std::string& levelID);
  void ChangeLevelDataAnswer(const std::string& levelID);
  // Records a win and unlocks by the configured rule; a locked or already won level is ignored.
  void ChangeLevelDataType(const std::string& levelID);

  // Read-only views, for the stage select and tools.
  const UserData& Data() const { return m_UserData; }
  const std::string& DataName() const { return m_DataName; }

private:
  friend class Kordo::KDSingleton<LWUserDataManager>;
  LWUserDataManager() = default;

  void exeSaveUserData();
  void askSave();
  // The record of a file, or none (with a warning) when it cannot be read.
  std::optional<UserData> readFile(const std::string& name) const;
  void moveAside(const std::string& name) const;
  void createFirstRun();
  void applyVolumes() const;
  void unlock(const std::string& levelID);

  std::string m_DataName;
  UserData m_UserData;
  std::vector<std::string> m_LevelLockAnimates;
  std::string m_CurLevelWinAnimate;
};

}  // namespace Game
