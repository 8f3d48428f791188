// The three-stage test level of the game's content: its machine-driven transition covers the
// screen, jumps the camera and uncovers it; the bell on the last stage sends the player back to
// the first through LWSetStage.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LevelScene.h"
#include "game/launch/LevelVo.h"
#include "statecraft/Fsm.h"
#include "tests/support/TestApp.h"

namespace {

class ThreeStageLevel : public ::testing::Test {
protected:
  void SetUp() override {
    Kordo::KDSaveData::SP().Directory(data_.Str());
    Game::LevelVoCfgMgr::SP().Clear();
    VantoTest::TestAppOptions o;
    o.useGameContent = true;
    o.runStartupHooks = true;
    t_ = std::make_unique<VantoTest::TestApp>(o);
    t_->app().Start();
    Kordo::KDDirector::SP().LoadScene("Tests/ThreeStages");
    t_->Step(2);
    ASSERT_EQ(Vanto::SceneManager::GetActiveScene().Name(), "Tests/ThreeStages");
  }
  void TearDown() override {
    t_.reset();
    Kordo::KDSaveData::SP().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
  }
  static float CameraX() { return Vanto::Stagebit::Find("Main Camera")->GetTransform()->Position().x; }
  static float CurtainAlpha() {
    return Vanto::Stagebit::Find("Main Camera/Curtain")->GetComponent<Vanto::SpriteRenderer>()->color().a;
  }
  static int Stage() { return Vanto::Stagebit::Find("Level")->GetComponent<Game::LevelScene>()->CurStage(); }
  static void Next() { Kordo::KDEventManager::SP().ExecuteEvent(Game::LWEvent::ChangeStage, Kordo::KDEventArgs{1}); }
  // Steps until the camera stands at x (at most `frames` frames); the frames it took.
  int StepUntilCameraAt(float x, int frames) {
    for (int i = 1; i <= frames; ++i) {
      t_->Step();
      if (std::abs(CameraX() - x) < 1e-3f) return i;
    }
    return -1;
  }

  VantoTest::TempDir data_;
  std::unique_ptr<VantoTest::TestApp> t_;
};

}  // namespace

TEST_F(ThreeStageLevel, TheCurtainCoversEveryJumpAndTheBellSendsThePlayerBack) {
  EXPECT_FLOAT_EQ(CameraX(), 0);
  for (int stage = 2; stage <= 3; ++stage) {
    SCOPED_TRACE(stage);
    Next();
    EXPECT_EQ(Stage(), stage);
    const int frames = StepUntilCameraAt(8.55f * float(stage - 1), 60);
    ASSERT_GT(frames, 10) << "the camera waits for the curtain (0.25 s)";
    EXPECT_GT(CurtainAlpha(), 0.95f) << "the screen is covered when the camera jumps";
    t_->Step(30);
    EXPECT_FLOAT_EQ(CurtainAlpha(), 0) << "and uncovered afterwards";
  }
  // The bell rings and sends the player back to the first stage about two seconds later.
  EXPECT_GT(StepUntilCameraAt(0, 300), 60);
  EXPECT_EQ(Stage(), 1);
  EXPECT_EQ(Statecraft::FsmGlobals::Find("LWGlobalCurStage", Statecraft::VarType::Int)->GetInt(), 1);
}
