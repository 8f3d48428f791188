// What the save harnesses share: a headless game start on a save folder of their choice, as
// the launch does it (execute table, level table, configuration, then the saved progress),
// and a measure of how far a progress has come.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/core/KDSchedule.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UserData.h"
#include "tests/support/TestApp.h"

namespace VantoHarness {

// A chain of levels "L0" -> "L1" -> ... opened one at a time.
inline constexpr int kLevels = 12;

inline std::string LevelTable() {
  std::string t = "[";
  for (int i = 0; i < kLevels; ++i) {
    if (i) t += ",";
    t += R"({"ID": "L)" + std::to_string(i) + R"(", "Path": "S", "Order": )" + std::to_string(i) + R"(, "NextID": ")" +
         (i + 1 < kLevels ? "L" + std::to_string(i + 1) : "") + "\"}";
  }
  return t + "]";
}

// Levels won and achievements reached: every change the harnesses make adds one.
inline int Reached(const Game::UserData& d) {
  int n = int(d.Achievements.size());
  for (const auto& l : d.Levels)
    if (l.Type == 2) ++n;
  return n;
}

// One start of the game's progress in `saveDir`; gone with the object.
class Start {
public:
  explicit Start(const std::string& saveDir) {
    app_ = std::make_unique<VantoTest::TestApp>();
    Kordo::KDSchedule::ReplaceSP(std::make_unique<Kordo::KDSchedule>());
    Kordo::KDEventManager::ReplaceSP(std::make_unique<Kordo::KDEventManager>());
    Kordo::KDAudioManager::ReplaceSP(std::make_unique<Kordo::KDAudioManager>(nullptr));
    Kordo::KDExecuteMgr::SP().Init(Game::LWExecuteTag::TagMaxNum);
    Kordo::KDSaveData::SP().Directory(saveDir);
    Game::LevelVoCfgMgr::SP().Clear();
    app_->content().Write("Configs/LevelCfg.json", LevelTable());
    app_->content().Write("LWConfig.asset.json", R"({"type": "LWConfig", "fields": {"m_Type": "NextLevel"}})");
    Game::LevelVoCfgMgr::SP().Init(Vanto::Resources::LoadText("Configs/LevelCfg"));
    Game::LWUserDataManager::SP().Init();
  }
  ~Start() {
    Kordo::KDSaveData::SP().SetWriteHook(nullptr);
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
    Kordo::KDAudioManager::ReplaceSP(nullptr);
    Kordo::KDEventManager::ReplaceSP(nullptr);
    Kordo::KDSchedule::ReplaceSP(nullptr);
    app_.reset();
  }
  Start(const Start&) = delete;
  Start& operator=(const Start&) = delete;

  static Game::LWUserDataManager& User() { return Game::LWUserDataManager::SP(); }
  // One step of play: the open level won, or (all won) an achievement.
  void Advance() {
    const auto& d = User().Data();
    for (const auto& l : d.Levels)
      if (l.Type == 1) {
        User().ChangeLevelDataType(l.ID);
        return;
      }
    User().SetAchievement(1000 + int(d.Achievements.size()));
  }
  // The end of a frame: the execute table writes what was asked for.
  void EndFrame() { Kordo::KDSchedule::SP().Tick(1.0f / 60); }
  bool SavePending() const { return Kordo::KDExecuteMgr::SP().IsMarked(Game::LWExecuteTag::SaveUserData); }

private:
  std::unique_ptr<VantoTest::TestApp> app_;
};

}  // namespace VantoHarness
