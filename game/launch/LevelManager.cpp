#include "game/launch/LevelManager.h"

#include "engine/core/Debug.h"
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
  Kordo::KDDirector::SP().LoadScene(level->Path);
}

void LevelTransitionSceneCommand::CreateLevel() { Kordo::KDDirector::SP().LoadScene(m_SceneName); }

void LevelManager::Init(std::unique_ptr<LevelBaseCommand> command) {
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
  if (m_CurLevelVo && !m_CurLevelVo->NextID.empty()) {
    CreateLevel(m_CurLevelVo->NextID);
    return;
  }
  if (m_LevelOverAction.HasSubscribers()) m_LevelOverAction.Raise();
}

void LevelManager::ResetLevel() { command().ResetLevel(); }

LevelBaseCommand& LevelManager::command() {
  if (!m_Command) m_Command = std::make_unique<LevelBaseCommand>();
  return *m_Command;
}

void LevelManager::BackLevelScene() { Kordo::KDDirector::SP().LoadScene(StageSceneName); }

void LevelManager::onLevelWin(const std::string& /*tag*/, const Kordo::KDEventArgs& /*args*/) {
  if (!m_CurLevelVo) return;
  LWUserDataManager::SP().ChangeLevelDataType(m_CurLevelVo->ID);
}

}  // namespace Game
