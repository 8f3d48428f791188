// The level being played and how a level scene is reached. Levels are opened through a
// replaceable command: the plain one loads the level scene, the game's one shows a transition
// scene with the level's title first. A win ("LevelWin") is recorded in the saved progress.
// The intro scene "Level0" is outside the level table and is opened without becoming the
// current level, so while it is open no level is being played: its win records nothing and
// its next level is the first of the sequence.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDSingleton.h"
#include "game/launch/LevelVo.h"

namespace Game {

// Opens levels by loading the current level's scene.
class LevelBaseCommand {
public:
  virtual ~LevelBaseCommand() = default;
  virtual void CreateLevel() { createLevel(); }
  virtual void LoadLevel() {}
  virtual void ResetLevel() { createLevel(); }

protected:
  // Loads the scene of the current level.
  void createLevel();
};

// Shows the scene m_SceneName first; that scene calls LoadLevel when its title has played.
class LevelTransitionSceneCommand : public LevelBaseCommand {
public:
  explicit LevelTransitionSceneCommand(std::string sceneName) : m_SceneName(std::move(sceneName)) {}
  void CreateLevel() override;
  void LoadLevel() override { createLevel(); }
  const std::string& SceneName() const { return m_SceneName; }

protected:
  std::string m_SceneName;
};

using LevelOverHandle = Vanto::Delegate<void()>;

class LevelManager : public Kordo::KDSingleton<LevelManager> {
public:
  static constexpr const char* StageSceneName = "StageScene";
  static constexpr const char* IntroSceneName = "Level0";

  // Uses `command`, or a plain LevelBaseCommand without one; listens to "LevelWin".
  void Init(std::unique_ptr<LevelBaseCommand> command = nullptr);

  // Keeps a copy of the level's record and opens it. An id missing from the table is logged
  // and nothing is opened.
  void CreateLevel(const std::string& levelID);
  void LoadLevel();
  // The level after the one being played, or LevelOverAction after the last; the first level
  // of the sequence when none is being played (the intro, or no level opened yet).
  void NextLevel();
  void ResetLevel();
  void BackLevelScene();

  // Raised when the next level is asked for after the last one. Safe to subscribe from any
  // thread.
  Vanto::AtomicEvent<>& LevelOverAction() { return m_LevelOverAction; }

  // The last level opened (null before the first CreateLevel); it stays set after the player
  // left the level.
  const std::shared_ptr<LevelVo>& CurLevelVo() const { return m_CurLevelVo; }
  // The level of the open scene: CurLevelVo, or null while the intro is open.
  std::shared_ptr<LevelVo> PlayingLevelVo() const;
  // True while the active scene is the intro and no level of the table uses that scene.
  bool InIntro() const;
  LevelBaseCommand* Command() const { return m_Command.get(); }

private:
  friend class Kordo::KDSingleton<LevelManager>;
  LevelManager() = default;

  // The command in use; a plain one when Init has not run.
  LevelBaseCommand& command();
  void onLevelWin(const std::string& tag, const Kordo::KDEventArgs& args);

  Vanto::AtomicEvent<> m_LevelOverAction;
  std::unique_ptr<LevelBaseCommand> m_Command;
  std::shared_ptr<LevelVo> m_CurLevelVo;
};

}  // namespace Game
