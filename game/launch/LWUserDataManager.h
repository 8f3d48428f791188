// The player's progress: levels unlocked and won, tips and answers, achievements, the intro and
// guide flags and the sound setting. Kept in memory, saved as JSON in one encrypted file under
// the package identifier. A change asks for a save through the execute table, so any number of
// changes in a frame cost one write at the end of it.
#pragma once

#include <functional>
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
  // the first-run record. Needs the level table and LWConfig. A damaged save (read whole, but it
  // does not decrypt or parse) is kept aside, the backup is tried, and only then a first run is
  // made. A save that cannot be read at all (an I/O or permission error, not a regular file) is
  // left as it is: the game plays on with the backup's progress or a first run in memory and
  // writes nothing over the file until it can read it (see exeSaveUserData).
  void Init(std::string_view dataName = {});

  // Seconds between two attempts at a save that failed.
  static constexpr double RetrySeconds = 1.0;
  // The title of the on-screen notice of a save that cannot be written.
  static constexpr const char* SaveFailedTitle = "Progress not saved";
  // Whether the save on disk could not be read and is not written over yet.
  bool IsSaveHeld() const { return m_WriteHeld; }
  // Test seam: the clock the retries are timed by, in seconds (a steady clock when empty).
  void SetClock(std::function<double()> clock) { m_Clock = std::move(clock); }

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

  // The execute table's save: a failed save keeps its mark, so the progress is written by a
  // later pass (at most one attempt a second, one warning for each kind of failure).
  void exeSaveUserData();
  bool trySave();
  void saveFailed(const std::string& kind, const std::string& message);
  void askSave();
  struct FileRead {
    enum class Kind { Missing, Ok, Damaged, Unreadable } kind = Kind::Missing;
    UserData data;
    std::string why;
    int error = 0;  // for Unreadable
  };
  FileRead readFile(const std::string& name) const;
  void moveAside(const std::string& name) const;
  void createFirstRun();
  void applyVolumes() const;
  void unlock(const std::string& levelID);

  std::string m_DataName;
  UserData m_UserData;
  std::vector<std::string> m_LevelLockAnimates;
  std::string m_CurLevelWinAnimate;

  bool m_WriteHeld = false;
  bool m_SaveFailing = false;
  double m_LastAttempt = 0;
  std::vector<std::string> m_WarnedKinds;  // failure kinds already logged since the last good save
  bool m_FailureShown = false;             // the on-screen notice of this session
  std::function<double()> m_Clock;
};

}  // namespace Game
