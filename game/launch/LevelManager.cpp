#include "game/launch/LevelManager.h"

#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "framework/core/KDDirector.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"

namespace Game {

void LevelBaseCommand::createLevel() {
  const auto& level = LevelManager::SP().CurLevelVo();
  if (!level) {
    Vanto::Debug::LogWarning("LevelManager: no level to load");
    return;
  }
  if (!Vanto::SceneManager::SceneExists(level->Path)) {
    // A table naming a scene that is not packed must not strand the player on the title card.
    Vanto::Debug::LogError("LevelManager: level '" + level->ID + "' names the scene '" + level->Path +
                           "', which the content does not have; back to the stage select");
    if (Vanto::SceneManager::SceneExists(LevelManager::StageSceneName))
      Kordo::KDDirector::SP().LoadScene(LevelManager::StageSceneName);
    return;
  }
  Kordo::KDDirector::SP().LoadScene(level->Path);
}

void LevelTransitionSceneCommand::CreateLevel() { Kordo::KDDirector::SP().LoadScene(m_SceneName); }

void LevelManager::Init(std::unique_ptr<LevelBaseCommand> command) {
  // A launch starts a run: nothing played yet, and only this launch's listeners on the chain's end.
  m_CurLevelVo.reset();
  m_LevelOverAction.Clear();
  m_Command = command ? std::move(command) : std::make_unique<LevelBaseCommand>();
  Kordo::KDEventManager::SP().AddEvent(LWEvent::LevelWin, Kordo::KDEventHandler::From<&LevelManager::onLevelWin>(this),
                                       this);
}

void LevelManager::CreateLevel(const std::string& levelID) {
  auto vo = LevelVoCfgMgr::SP().GetConfig(levelID);
  if (!vo) {
    Vanto::Debug::LogWarning("LevelManager: no level \"" + levelID + "\" in the level table");
    return;
  }
  m_CurLevelVo = vo->Clone();
  command().CreateLevel();
}

void LevelManager::LoadLevel() { command().LoadLevel(); }

void LevelManager::NextLevel() {
  const auto level = PlayingLevelVo();
  if (!level) {
    // Nothing played yet: "after the last level" would be wrong, the sequence starts here.
    const auto& levels = LevelVoCfgMgr::SP().LevelVoLists;
    if (levels.empty()) {
      Vanto::Debug::LogWarning("LevelManager: the level table is empty; there is no first level to open");
      return;
    }
    CreateLevel(levels.front()->ID);
    return;
  }
  if (!level->NextID.empty()) {
    CreateLevel(level->NextID);
    return;
  }
  if (m_LevelOverAction.HasSubscribers()) m_LevelOverAction.Raise();
}

bool LevelManager::InIntro() const {
  if (Vanto::SceneManager::GetActiveScene().Name() != IntroSceneName) return false;
  for (const auto& level : LevelVoCfgMgr::SP().LevelVoLists)
    if (level->Path == IntroSceneName) return false;
  return true;
}

std::shared_ptr<LevelVo> LevelManager::PlayingLevelVo() const { return InIntro() ? nullptr : m_CurLevelVo; }

void LevelManager::ResetLevel() { command().ResetLevel(); }

LevelBaseCommand& LevelManager::command() {
  if (!m_Command) m_Command = std::make_unique<LevelBaseCommand>();
  return *m_Command;
}

void LevelManager::BackLevelScene() { Kordo::KDDirector::SP().LoadScene(StageSceneName); }

void LevelManager::onLevelWin(const std::string& /*tag*/, const Kordo::KDEventArgs& /*args*/) {
  // The intro's win is no level's win: the level current before it must not be marked.
  const auto level = PlayingLevelVo();
  if (!level) return;
  LWUserDataManager::SP().ChangeLevelDataType(level->ID);
}

}  // namespace Game
