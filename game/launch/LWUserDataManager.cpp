/*
 * Loads the player's progress at start, changes it in memory and writes it back through a slot of
 * the execute table. Init comes first: it registers the save handler, resets the session state and
 * chooses between the main file, its backup and a first run. Changes to progress end in askSave;
 * the handler then runs trySave and asks for a retry when that fails. While m_WriteHeld is set,
 * the main file's content is unknown, and trySave reads it again before it may write.
 */
#include "game/launch/LWUserDataManager.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/GameSettings.h"
#include "game/launch/LWConfig.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWNotice.h"
#include "game/launch/LevelVo.h"

namespace Game {

void LWUserDataManager::Init(std::string_view dataName) {
  Kordo::KDExecuteMgr::SP().RegisterHandler(
      LWExecuteTag::SaveUserData, Kordo::SExecuteHandler::From<&LWUserDataManager::exeSaveUserData>(this));
  // Session state is reset in full, so a second Init in the same process inherits no pending
  // animations, held write or earlier warnings.
  m_LevelLockAnimates.clear();
  m_LevelLockAnimates.reserve(30);
  m_CurLevelWinAnimate.clear();
  m_WriteHeld = false;
  m_SaveFailing = false;
  m_WarnedKinds.clear();
  m_FailureShown = false;
  m_DataName = (dataName.empty() ? std::string(DefaultDataName) : std::string(dataName)) + FileEnding;
  Kordo::KDSaveData& store = Kordo::KDSaveData::SP();
  // The store gets its identifier before the first read below.
  store.Init(GameSettings::PackageIdentifier());

  using Kind = FileRead::Kind;
  const std::string backupName = Kordo::KDSaveData::BackupName(m_DataName);
  FileRead main = readFile(m_DataName);
  // A good main file ends the matter: the backup is not read and nothing is written.
  if (main.kind == Kind::Ok) {
    m_UserData = std::move(main.data);
    applyVolumes();
    return;
  }
  if (main.kind == Kind::Unreadable) {
    // Nothing is known about the file's content: it may hold the player's progress, so it is
    // neither moved nor replaced.
    m_WriteHeld = true;
    FileRead backup = readFile(backupName);
    Vanto::Debug::LogWarning("LWUserDataManager: \"" + m_DataName + "\" cannot be read (" + main.why +
                             "); it is left as it is and not written over until it can be read. Playing on with " +
                             (backup.kind == Kind::Ok ? "the progress of \"" + backupName + "\"" : std::string("a first run")) +
                             " in memory.");
    // No save is asked for on this branch. The next one goes through trySave, which tries the main
    // file again and merges it if it has become readable.
    if (backup.kind == Kind::Ok) {
      m_UserData = std::move(backup.data);
      applyVolumes();
    } else {
      createFirstRun();
    }
    return;
  }
  // A missing file passes through here without a warning. A damaged one is moved away first,
  // because the save at the end of Init writes under the same name.
  if (main.kind == Kind::Damaged) {
    Vanto::Debug::LogWarning("LWUserDataManager: \"" + m_DataName + "\" cannot be read (" + main.why + ")");
    moveAside(m_DataName);
  }
  FileRead backup = readFile(backupName);
  const bool restored = backup.kind == Kind::Ok;
  if (restored) {
    Vanto::Debug::LogWarning("LWUserDataManager: the progress was restored from \"" + backupName + "\"");
    m_UserData = std::move(backup.data);
  } else {
    // No main file and no backup is an ordinary first start, so only a backup that exists but
    // fails is worth a warning.
    if (backup.kind != Kind::Missing)
      Vanto::Debug::LogWarning("LWUserDataManager: \"" + backupName + "\" cannot be read (" + backup.why + ")");
    createFirstRun();
  }
  // Written at once (the good record back under its name, or the first run: the first scene
  // reads IsFirst before any frame has ended); a failure leaves the save marked.
  exeSaveUserData();
  // A first run leaves the volumes as they are.
  if (restored) applyVolumes();
}

// Sorts failures by exception type. A system_error means the content could not be reached and
// stays unknown, so the result is Unreadable; any other exception, from reading or from parsing,
// means Damaged. The system_error handler must come first, since that type derives from
// std::exception and the general handler would catch it.
LWUserDataManager::FileRead LWUserDataManager::readFile(const std::string& name) const {
  FileRead r;
  Kordo::KDSaveData& store = Kordo::KDSaveData::SP();
  std::string text;
  try {
    text = store.ReadData(name);
  } catch (const std::system_error& e) {
    r.kind = FileRead::Kind::Unreadable;
    r.why = e.what();
    r.error = e.code().value();
    return r;
  } catch (const std::exception& e) {
    r.kind = FileRead::Kind::Damaged;
    r.why = e.what();
    return r;
  }
  // Empty text alone does not prove that the file is absent: an existing file that yields no text
  // goes on to the parser.
  if (text.empty() && !store.isExists(name)) return r;  // Missing
  try {
    r.data = UserData::FromJson(text);
    r.kind = FileRead::Kind::Ok;
  } catch (const std::exception& e) {
    r.kind = FileRead::Kind::Damaged;
    r.why = e.what();
  }
  return r;
}

// The error_code form of rename does not throw on a file system error, so a failed move costs a
// warning and start-up goes on. A file already kept under the target name is replaced.
void LWUserDataManager::moveAside(const std::string& name) const {
  namespace fs = std::filesystem;
  const fs::path dir = Kordo::KDSaveData::SP().Directory();
  const std::string kept = name + DamagedEnding;
  std::error_code ec;
  fs::rename(dir / name, dir / kept, ec);
  if (ec) Vanto::Debug::LogWarning("LWUserDataManager: could not keep \"" + name + "\" as \"" + kept + "\": " + ec.message());
  else Vanto::Debug::LogWarning("LWUserDataManager: the unreadable save was kept as \"" + kept + "\"");
}

// Opens levels from the front of the table. Under FixedNum with ten levels, a setting of 3 opens
// three, 0 is raised to 1, and 50 is cut to 10; the other rule opens one. The lower bound is
// applied while the number is still an int, because a negative value converted to size_t would
// become huge. An empty table opens nothing.
void LWUserDataManager::createFirstRun() {
  m_UserData = UserData();
  const LWConfig& config = LWConfig::SP();
  const auto& levels = LevelVoCfgMgr::SP().LevelVoLists;
  // More than the table holds opens them all; fewer than one would leave nothing to play.
  std::size_t open = config.Type() == LWLevelAddType::FixedNum ? std::size_t(std::max(config.OpenLevelNum(), 1)) : 1;
  open = std::min(open, levels.size());
  m_UserData.Levels.reserve(levels.size());
  for (std::size_t i = 0; i < open; ++i) m_UserData.Levels.Add({levels[i]->ID, 1, false, false});
}

// IsSound acts as a mute flag: when true, music and sound both get volume 0 while the stored
// SoundVolume keeps its value.
void LWUserDataManager::applyVolumes() const {
  if (!Kordo::KDAudioManager::HasSP()) return;
  const int volume = m_UserData.IsSound ? 0 : m_UserData.SoundVolume;
  Kordo::KDAudioManager::SP().MusicVolume(volume);
  Kordo::KDAudioManager::SP().SoundVolume(volume);
}

// The retry keeps the request alive after a failure, and the delay in trySave keeps those retries
// from touching the disk each time.
void LWUserDataManager::exeSaveUserData() {
  if (!trySave()) Kordo::KDExecuteMgr::SP().RetryHandler(LWExecuteTag::SaveUserData);
}

bool LWUserDataManager::trySave() {
  const double now = m_Clock ? m_Clock()
                             : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // The delay applies only after a failure. If the last attempt was at 100 seconds, the next real
  // one comes at 100 + RetrySeconds or later; a healthy save is not held back.
  if (m_SaveFailing && now - m_LastAttempt < RetrySeconds) return false;
  m_LastAttempt = now;
  // A held write must first learn what the main file contains. Unreadable ends the attempt with
  // the hold in place; the other three kinds release it and go on to the write.
  if (m_WriteHeld) {
    FileRead main = readFile(m_DataName);
    switch (main.kind) {
      case FileRead::Kind::Unreadable:
        saveFailed("read " + std::to_string(main.error), "\"" + m_DataName + "\" still cannot be read (" + main.why + ")");
        return false;
      case FileRead::Kind::Ok:
        // This session began without the file's progress, so writing before merging would lose
        // what the file holds.
        m_UserData.MergeFrom(main.data);
        Vanto::Debug::LogWarning("LWUserDataManager: \"" + m_DataName +
                                 "\" can be read again; its progress is added to this session's");
        break;
      case FileRead::Kind::Damaged:
        Vanto::Debug::LogWarning("LWUserDataManager: \"" + m_DataName + "\" cannot be read (" + main.why + ")");
        moveAside(m_DataName);
        break;
      case FileRead::Kind::Missing: break;
    }
    // Released before the write: if that fails, the next attempt skips the read, as anything
    // merged is already in memory.
    m_WriteHeld = false;
  }
  const Kordo::KDSaveData::WriteResult r = Kordo::KDSaveData::SP().Write(m_DataName, m_UserData.ToJson());
  if (!r) {
    saveFailed("write " + std::to_string(r.error), "could not save \"" + m_DataName + "\": " + r.what);
    return false;
  }
  if (m_SaveFailing) Vanto::Debug::Log("LWUserDataManager: \"" + m_DataName + "\" is saved again");
  // Forgetting the warned kinds lets a later failure be logged afresh. m_FailureShown stays set,
  // so the player is not interrupted again.
  m_SaveFailing = false;
  m_WarnedKinds.clear();
  return true;
}

void LWUserDataManager::saveFailed(const std::string& kind, const std::string& message) {
  m_SaveFailing = true;
  // The kind carries the error number, so "write 13" and "write 28" each get a log line, while
  // retries that fail for the same cause stay quiet.
  if (std::find(m_WarnedKinds.begin(), m_WarnedKinds.end(), kind) != m_WarnedKinds.end()) return;
  m_WarnedKinds.push_back(kind);
  Vanto::Debug::LogWarning("LWUserDataManager: " + message + "; the progress is kept in memory and saved as soon as it can be");
  // The player is told once a session; the log has every kind.
  if (m_FailureShown || !Vanto::App::Current()) return;
  // Without a running app this point is not reached, so a later failure of a kind not yet logged
  // can still raise the notice.
  m_FailureShown = true;
  LWNotice::Show(SaveFailedTitle, "The game cannot save your progress in " + Kordo::KDSaveData::SP().Directory() + ": " + message +
                                      ".\nYou can play on: your progress is kept and saved as soon as the folder can be written.",
                 true);
}

void LWUserDataManager::askSave() { Kordo::KDExecuteMgr::SP().ExecuteHandler(LWExecuteTag::SaveUserData); }

// Zero or less mutes and a positive value unmutes. Only the record changes: no save is asked for
// and the audio manager is not told.
void LWUserDataManager::SoundVolume(int value) {
  m_UserData.SoundVolume = value;
  m_UserData.IsSound = value <= 0;
}

// Once IsFirst is false it stays so, and further calls return without asking for a save.
void LWUserDataManager::IsFrist(bool value) {
  if (!m_UserData.IsFirst) return;
  m_UserData.IsFirst = value;
  askSave();
}

// Mirrors IsFrist in the other direction: once true, the flag can't be cleared here.
void LWUserDataManager::IsGuide(bool value) {
  if (m_UserData.IsGuide) return;
  m_UserData.IsGuide = value;
  askSave();
}

// Handing out a copy keeps callers from changing progress without a save, or from holding a
// pointer into storage that a later unlock may move.
std::optional<UserLevelData> LWUserDataManager::GetLevelData(const std::string& levelID) const {
  const UserLevelData* level = m_UserData.Levels.Find(levelID);
  if (!level) return std::nullopt;
  return level->Clone();
}

bool LWUserDataManager::IsAchievement(int ID) const {
  const auto& a = m_UserData.Achievements;
  return std::find(a.begin(), a.end(), ID) != a.end();
}

void LWUserDataManager::SetAchievement(int ID) {
  m_UserData.Achievements.push_back(ID);
  askSave();
}

// The flag is set before the event goes out, so a listener that reads the level sees the new
// value.
void LWUserDataManager::ChangeLevelDataTip(const std::string& levelID) {
  UserLevelData* level = m_UserData.Levels.Find(levelID);
  if (!level) return;
  level->IsTip = true;
  Kordo::KDEventManager::SP().ExecuteEvent(LWEvent::LWUI_GameUI_UpdateTipBtn);
  askSave();
}

void LWUserDataManager::ChangeLevelDataAnswer(const std::string& levelID) {
  UserLevelData* level = m_UserData.Levels.Find(levelID);
  if (!level) return;
  level->IsAnswer = true;
  Kordo::KDEventManager::SP().ExecuteEvent(LWEvent::LWUI_GameUI_UpdateTipBtn);
  askSave();
}

// A level that Add turns down is not listed in m_LevelLockAnimates either.
void LWUserDataManager::unlock(const std::string& levelID) {
  if (!m_UserData.Levels.Add({levelID, 1, false, false})) return;
  m_LevelLockAnimates.push_back(levelID);
}

void LWUserDataManager::ChangeLevelDataType(const std::string& levelID) {
  UserLevelData* level = m_UserData.Levels.Find(levelID);
  // Type goes from 1 to 2 once, so winning the same level again unlocks nothing more.
  if (!level || level->Type != 1) return;
  level->Type = 2;

  const LevelVoCfgMgr& table = LevelVoCfgMgr::SP();
  if (LWConfig::SP().Type() == LWLevelAddType::NextLevel) {
    auto vo = table.GetConfig(levelID);
    if (vo && !vo->NextID.empty()) {
      // A chain that names an unknown level would unlock something no screen can open.
      if (table.Has(vo->NextID)) unlock(vo->NextID);
      else Vanto::Debug::LogWarning("LWUserDataManager: level \"" + levelID + "\" names an unknown next level \"" + vo->NextID + "\"");
    }
  } else if (m_UserData.Levels.size() < table.LevelVoLists.size()) {
    // Each first win opens one more level, the earliest in table order that is not yet held. With
    // A, B, C and D in the table and A to C held, winning A adds D.
    for (const auto& vo : table.LevelVoLists) {
      if (m_UserData.Levels.Contains(vo->ID)) continue;
      unlock(vo->ID);
      break;
    }
  }
  // `level` may point into storage that the unlock above moved.
  m_CurLevelWinAnimate = levelID;
  // The level just won leaves the pending list if it was unlocked earlier in this session; the one
  // unlocked above stays in it.
  std::erase(m_LevelLockAnimates, levelID);
  askSave();
}

}  // namespace Game
