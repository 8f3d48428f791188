#include "game/launch/LWUserDataManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/core/Debug.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/GameSettings.h"
#include "game/launch/LWConfig.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LevelVo.h"

namespace Game {

void LWUserDataManager::Init(std::string_view dataName) {
  Kordo::KDExecuteMgr::SP().RegisterHandler(
      LWExecuteTag::SaveUserData, Kordo::SExecuteHandler::From<&LWUserDataManager::exeSaveUserData>(this));
  m_LevelLockAnimates.clear();
  m_LevelLockAnimates.reserve(30);
  m_CurLevelWinAnimate.clear();
  m_DataName = (dataName.empty() ? std::string(DefaultDataName) : std::string(dataName)) + FileEnding;
  Kordo::KDSaveData& store = Kordo::KDSaveData::SP();
  store.Init(GameSettings::PackageIdentifier());

  const std::string backup = Kordo::KDSaveData::BackupName(m_DataName);
  std::optional<UserData> loaded;
  if (store.isExists(m_DataName)) {
    loaded = readFile(m_DataName);
    if (!loaded) moveAside(m_DataName);
  }
  if (!loaded && store.isExists(backup)) {
    loaded = readFile(backup);
    if (loaded) {
      Vanto::Debug::LogWarning("LWUserDataManager: the progress was restored from \"" + backup + "\"");
      m_UserData = std::move(*loaded);
      // Put the good record back under its name; the backup itself stays as it is.
      exeSaveUserData();
      applyVolumes();
      return;
    }
  }
  if (loaded) {
    m_UserData = std::move(*loaded);
    applyVolumes();
    return;
  }
  createFirstRun();
}

std::optional<UserData> LWUserDataManager::readFile(const std::string& name) const {
  try {
    return UserData::FromJson(Kordo::KDSaveData::SP().ReadData(name));
  } catch (const std::exception& e) {
    Vanto::Debug::LogWarning("LWUserDataManager: \"" + name + "\" cannot be read (" + e.what() + ")");
    return std::nullopt;
  }
}

void LWUserDataManager::moveAside(const std::string& name) const {
  namespace fs = std::filesystem;
  const fs::path dir = Kordo::KDSaveData::SP().Directory();
  const std::string kept = name + DamagedEnding;
  std::error_code ec;
  fs::rename(dir / name, dir / kept, ec);
  if (ec) Vanto::Debug::LogWarning("LWUserDataManager: could not keep \"" + name + "\" as \"" + kept + "\": " + ec.message());
  else Vanto::Debug::LogWarning("LWUserDataManager: the unreadable save was kept as \"" + kept + "\"");
}

void LWUserDataManager::createFirstRun() {
  m_UserData = UserData();
  const LWConfig& config = LWConfig::SP();
  const auto& levels = LevelVoCfgMgr::SP().LevelVoLists;
  // More than the table holds opens them all; fewer than one would leave nothing to play.
  std::size_t open = config.Type() == LWLevelAddType::FixedNum ? std::size_t(std::max(config.OpenLevelNum(), 1)) : 1;
  open = std::min(open, levels.size());
  m_UserData.Levels.reserve(levels.size());
  for (std::size_t i = 0; i < open; ++i) m_UserData.Levels.Add({levels[i]->ID, 1, false, false});
  // Written at once: the first scene reads IsFirst before any frame has ended.
  exeSaveUserData();
}

void LWUserDataManager::applyVolumes() const {
  if (!Kordo::KDAudioManager::HasSP()) return;
  const int volume = m_UserData.IsSound ? 0 : m_UserData.SoundVolume;
  Kordo::KDAudioManager::SP().MusicVolume(volume);
  Kordo::KDAudioManager::SP().SoundVolume(volume);
}

void LWUserDataManager::exeSaveUserData() { Kordo::KDSaveData::SP().WriteData(m_DataName, m_UserData.ToJson()); }

void LWUserDataManager::askSave() { Kordo::KDExecuteMgr::SP().ExecuteHandler(LWExecuteTag::SaveUserData); }

void LWUserDataManager::SoundVolume(int value) {
  m_UserData.SoundVolume = value;
  m_UserData.IsSound = value <= 0;
}

void LWUserDataManager::IsFrist(bool value) {
  if (!m_UserData.IsFirst) return;
  m_UserData.IsFirst = value;
  askSave();
}

void LWUserDataManager::IsGuide(bool value) {
  if (m_UserData.IsGuide) return;
  m_UserData.IsGuide = value;
  askSave();
}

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

void LWUserDataManager::unlock(const std::string& levelID) {
  if (!m_UserData.Levels.Add({levelID, 1, false, false})) return;
  m_LevelLockAnimates.push_back(levelID);
}

void LWUserDataManager::ChangeLevelDataType(const std::string& levelID) {
  UserLevelData* level = m_UserData.Levels.Find(levelID);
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
    for (const auto& vo : table.LevelVoLists) {
      if (m_UserData.Levels.Contains(vo->ID)) continue;
      unlock(vo->ID);
      break;
    }
  }
  // `level` may point into storage that the unlock above moved.
  m_CurLevelWinAnimate = levelID;
  std::erase(m_LevelLockAnimates, levelID);
  askSave();
}

}  // namespace Game
