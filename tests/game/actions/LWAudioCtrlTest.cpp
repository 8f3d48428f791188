// The game's sound component: delayed play and loops that stop with its object.
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "framework/audio/KDAudioManager.h"
#include "game/actions/LWAudioCtrl.h"
#include "tests/engine/audio/AudioTestWav.h"
#include "tests/support/TestApp.h"

using namespace Kordo;

namespace {

// Plays clips through the sound component and reads the outcome back from the audio manager's loop
// table and Head(). SetUp writes the sound files and installs a manager on a new root object, and
// TearDown replaces it with null while the app member still exists. The component and the manager
// must agree on the loops, since a loop the component started is listed in both.
struct AudioCtrlTest : ::testing::Test {
  void SetUp() override {
    t.content().Write("Sounds/hum.wav", AudioTest::ConstantWav(22050, 22050, 8000));
    t.content().Write("Sounds/drip.wav", AudioTest::ConstantWav(22050, 22050, 8000));
    t.content().Write("Sounds/tick.wav", AudioTest::ConstantWav(22050, 22050, 8000));
    Vanto::Stagebit* root = Vanto::Stagebit::Create("KDDirectorGo");
    KDAudioManager::ReplaceSP(std::make_unique<KDAudioManager>(root));
  }
  void TearDown() override { KDAudioManager::ReplaceSP(nullptr); }
  std::shared_ptr<Vanto::AudioClip> Clip(const char* path) { return Vanto::Resources::Load<Vanto::AudioClip>(path); }
  VantoTest::TestApp t;
};

}  // namespace

TEST_F(AudioCtrlTest, LoopsOfTheComponentStopWhenItsObjectIsDisabledLoopsOfTheManagerDoNot) {
  Vanto::Stagebit* level = Vanto::Stagebit::Create("Level");
  auto* ctrl = level->AddComponent<Game::LWAudioCtrl>();
  ctrl->PlayLoopSound(Clip("Sounds/hum"));
  // The same clip again adds no entry: m_loops stays at 1, and the manager holds 2, this hum and
  // the drip started directly on it.
  ctrl->PlayLoopSound(Clip("Sounds/hum"));
  KDAudioManager::SP().PlaySound("Sounds/drip", true);
  EXPECT_EQ(ctrl->m_loops.size(), 1u);
  EXPECT_EQ(KDAudioManager::SP().Loops().size(), 2u);
  level->SetActive(false);
  EXPECT_TRUE(ctrl->m_loops.empty());
  EXPECT_EQ(KDAudioManager::SP().Loops().size(), 1u);
  EXPECT_EQ(KDAudioManager::SP().Loops().count("drip"), 1u);
}

TEST_F(AudioCtrlTest, DelayedPlayWaitsInGameTimeAndTinyDelaysPlayAtOnce) {
  struct Case {
    float delay;
    int framesUntilPlaying;  // at 60 frames per second
  };
  // 0.5 s at 60 frames a second is 30 steps; 0.00001 s is far below one frame and has to play with
  // no step at all.
  for (Case c : {Case{0.5f, 30}, Case{0.0f, 0}, Case{0.00001f, 0}}) {
    SCOPED_TRACE(c.delay);
    // A new manager per case, or the sound left by the case before would end the wait at zero
    // frames.
    KDAudioManager::ReplaceSP(std::make_unique<KDAudioManager>(Vanto::Stagebit::Create("Root")));
    auto* ctrl = Vanto::Stagebit::Create("Level")->AddComponent<Game::LWAudioCtrl>();
    t.Step();
    ctrl->PlaySoundFSMAction(Clip("Sounds/tick"), c.delay, false);
    int frames = 0;
    // The cap of 100 ends the wait when nothing plays, and the frame count then fails the check
    // below.
    while (KDAudioManager::SP().Head() == nullptr && frames < 100) {
      t.Step();
      ++frames;
    }
    EXPECT_EQ(frames, c.framesUntilPlaying);
  }
}
