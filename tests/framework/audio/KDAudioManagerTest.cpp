// The audio manager on the deterministic audio backend: volumes, loops by name, music
// switching and the per-frame clean-up of the list of started sounds.
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "framework/audio/KDAudioManager.h"
#include "tests/engine/audio/AudioTestWav.h"
#include "tests/support/TestApp.h"

using namespace Kordo;

namespace {

// Puts a fresh manager on a new root object before a test body runs. The manager adds its audio
// sources to that same root, so a test can compare the manager's list with the components really
// present.
class AudioManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    t.content().Write("Sounds/loop.wav", AudioTest::ConstantWav(22050, 22050, 8000));   // 1 s
    t.content().Write("Other/loop.wav", AudioTest::ConstantWav(22050, 22050, 8000));    // same name
    t.content().Write("Sounds/blip.wav", AudioTest::ConstantWav(22050, 1102, 8000));    // 0.05 s
    t.content().Write("Sounds/bgm1.wav", AudioTest::ConstantWav(22050, 44100, 4000));   // 2 s
    t.content().Write("Sounds/bgm2.wav", AudioTest::ConstantWav(22050, 44100, 4000));
    root = Vanto::Stagebit::Create("KDDirectorGo");
    Vanto::Stagebit::DontDestroyOnLoad(root);
    KDAudioManager::ReplaceSP(std::make_unique<KDAudioManager>(root));
  }
  // Drops the manager while the app and the root it was given still exist; the fixture's members
  // are destroyed only after TearDown.
  void TearDown() override { KDAudioManager::ReplaceSP(nullptr); }

  // One frame as the director runs it: the engine's frame, then the manager's update.
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // The engine goes first, so the manager's clean-up sees the sources as this frame left them.
      t.Step();
      M().Update();
    }
  }
  KDAudioManager& M() { return KDAudioManager::SP(); }
  int ListLength() {
    int n = 0;
    const KDBaseAudio* prev = nullptr;
    // Walks by Next and checks Prev at each entry, so a removal that repairs only one of the two
    // links shows up even when the count is right.
    for (const KDBaseAudio* r = M().Head(); r; r = r->Next) {
      EXPECT_EQ(r->Prev, prev) << "list links broken at " << n;
      prev = r;
      ++n;
    }
    return n;
  }
  int Sources() { return int(root->GetComponents<Vanto::AudioSource>().size()); }

  VantoTest::TestApp t;
  Vanto::Stagebit* root = nullptr;
};

}  // namespace

TEST_F(AudioManagerTest, AtSoundVolumeZeroAOneShotIsSkippedWhileALoopStartsSilently) {
  M().SoundVolume(0);
  M().PlaySound("Sounds/blip");
  M().PlaySound("Sounds/loop", true);
  EXPECT_EQ(ListLength(), 1);
  const KDBaseAudio* loop = M().Loops().at("loop");
  EXPECT_FLOAT_EQ(loop->Volume(), 0.0f);
  // Volumes are set in percent: 60 becomes 60 / 100 = 0.6. The loop was listed although silent, so
  // it can follow the new value.
  M().SoundVolume(60);
  EXPECT_FLOAT_EQ(loop->Volume(), 0.6f);
  Frame(3);
  EXPECT_EQ(ListLength(), 1) << "the loop keeps playing";
}

TEST_F(AudioManagerTest, ALoopStartsOnceByClipOrByPathOfTheSameNameAndAgainAfterStop) {
  auto clip = Vanto::Resources::Load<Vanto::AudioClip>("Other/loop");
  // The clip and the path come from different folders but share the key "loop", so the three calls
  // end in one entry and one source.
  M().PlaySound(clip, true);
  M().PlaySound("Sounds/loop", true);
  M().PlaySound(clip, true);
  Frame();
  EXPECT_EQ(ListLength(), 1);
  EXPECT_EQ(Sources(), 1);
  M().StopSound("Whatever/loop");  // the name after the last "/"
  EXPECT_TRUE(M().Loops().empty());
  Frame(2);
  EXPECT_EQ(ListLength(), 0);
  EXPECT_EQ(Sources(), 0) << "the stopped loop's source is gone";
  M().PlaySound("Sounds/loop", true);
  EXPECT_EQ(M().Loops().size(), 1u);
}

TEST_F(AudioManagerTest, MusicKeepsPlayingForTheSameFileAndSwitchesTheSameSourceForANewOne) {
  M().PlayMusic("Sounds/bgm1");
  // 30 frames add up to more than 0.4 s of the 2 s clip, which puts the position far enough from
  // zero for a restart to be noticed below.
  Frame(30);
  const KDBaseAudio* music = M().Music();
  Vanto::AudioSource* source = music->m_AudioSource.Get();
  double before = source->Time();
  EXPECT_GT(before, 0.4);
  M().PlayMusic("Sounds/bgm1");
  EXPECT_DOUBLE_EQ(source->Time(), before) << "not restarted";
  M().MusicVolume(60);
  EXPECT_FLOAT_EQ(source->Volume(), 0.6f);
  M().PlayMusic("Sounds/bgm2");
  EXPECT_EQ(M().Music(), music);
  EXPECT_EQ(music->m_AudioSource.Get(), source);
  EXPECT_EQ(music->Name(), "bgm2");
  EXPECT_LT(source->Time(), 0.01) << "from the start";
  EXPECT_TRUE(source->IsPlaying());
  M().StopMusic("Sounds/bgm1");  // not the one playing
  EXPECT_TRUE(source->IsPlaying());
  M().StopMusic("Sounds/bgm2");
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(ListLength(), 0) << "music is not in the sound list";
}

TEST_F(AudioManagerTest, RaisingTheSoundVolumeLeavesAPlayingOneShotAsItWas) {
  M().SoundVolume(30);
  M().PlaySound("Sounds/loop");  // one-shot of a 1 s clip
  const KDBaseAudio* shot = M().Head();
  // A loop would follow this change, as in the first test; a one-shot keeps the 30 / 100 = 0.3 it
  // started with.
  M().SoundVolume(90);
  EXPECT_FLOAT_EQ(shot->Volume(), 0.3f);
}

TEST_F(AudioManagerTest, TheCleanUpRemovesFinishedOneShotsAndStoppedLoopsKeepingTheLinks) {
  M().PlaySound("Sounds/loop", true);   // stays
  M().PlaySound("Sounds/blip");         // ends after 0.05 s
  M().PlaySound("Sounds/bgm1", true);   // stopped below
  M().PlaySound("Sounds/blip");
  EXPECT_EQ(ListLength(), 4);
  // This loop was started third of four, between the two blips, so unlinking it has to join
  // neighbours on both sides.
  M().StopSound("Sounds/bgm1");
  Frame();  // the stopped loop goes at once
  EXPECT_EQ(ListLength(), 3);
  Frame(5);  // both one-shots have run out
  EXPECT_EQ(ListLength(), 1);
  EXPECT_EQ(M().Head()->Name(), "loop");
  // Only the engine runs here, without the manager's update: the sources left the list earlier,
  // and this frame lets their destruction take effect before they are counted.
  t.Step();
  EXPECT_EQ(Sources(), 1) << "finished sources are destroyed";
  M().StopAllSound();
  Frame();
  EXPECT_EQ(ListLength(), 0);
}

TEST_F(AudioManagerTest, AMissingSoundLogsOneWarningNamingThePathAndPlaysNothing) {
  M().PlaySound("Sounds/nothing");
  M().PlaySound("Sounds/nothing", true);
  M().PlayMusic("Sounds/nomusic");
  M().PlayMusic("Sounds/nomusic");
  EXPECT_EQ(ListLength(), 0);
  EXPECT_TRUE(M().Loops().empty());
  int warnings = 0;
  // Compares the whole message, whose path no other test uses, so the second PlayMusic call is the
  // only thing that could raise the count above one.
  for (auto& e : Vanto::Debug::Captured())
    if (e.message == "No sound \"Sounds/nomusic\" in the resources; nothing is played.") ++warnings;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(Vanto::Debug::Contains("No sound \"Sounds/nothing\"", Vanto::LogLevel::Warning));
}
