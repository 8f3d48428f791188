// Audio sources in a headless app: clips loaded from content, the frame clock pulling the
// mixer, playing, finishing, looping, activation, content fields, and broken sound files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Content.h"
#include "engine/core/ContentCheck.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"
#include "tests/engine/audio/AudioTestWav.h"
#include "tests/support/TestApp.h"

using Vanto::AudioClip;
using Vanto::AudioSource;
using Vanto::AudioSystem;
using Vanto::Resources;
using Vanto::Stagebit;

namespace {

// 1/60 s of the null platform's frame at 44.1 kHz.
constexpr std::size_t kFrameSamples = 735;

// GoogleTest makes a new fixture for each test, so every test has its own app, content and mixer.
// `app` is built before the constructor's body runs, which is what lets the body write files into
// its content.
class AudioSourceTest : public ::testing::Test {
protected:
  AudioSourceTest() {
    // Three frames of sound at 0.5, and a loop.
    app.content().Write("Sounds/beep.wav", AudioTest::ConstantWav(44100, 3 * kFrameSamples, 16384));
    // 8192 of 32768 is a level of 0.25. At 100 samples the clip is shorter than one 735-sample
    // frame, so a looping source wraps several times in each step.
    app.content().Write("Sounds/hum.wav", AudioTest::ConstantWav(44100, 100, 8192));
  }
  // `clip` is a content path without its extension, such as "Sounds/hum".
  AudioSource* NewSource(const char* clip, bool loop = false) {
    auto* s = Stagebit::Create("speaker")->AddComponent<AudioSource>();
    s->Clip(Resources::Load<AudioClip>(clip));
    s->Loop(loop);
    return s;
  }
  AudioSystem& Audio() { return *app.app().GetSystem<AudioSystem>(); }

  VantoTest::TestApp app;
};

}  // namespace

TEST_F(AudioSourceTest, OneShotStopsPlayingInTheFrameItsClipRunsOut) {
  // Capturing starts before the first step, so index 0 of the captured samples is the first sample
  // of the clip.
  Audio().Capture(true);
  AudioSource* s = NewSource("Sounds/beep");
  EXPECT_EQ(s->Clip()->Name(), "beep");
  s->Play();
  app.Step(2);
  EXPECT_TRUE(s->IsPlaying());
  // Two steps pull 2 * 735 = 1470 samples, which is 1470 / 44100 = 1/30 s.
  EXPECT_NEAR(s->Time(), 2.0 / 60.0, 1e-6);
  app.Step();
  EXPECT_FALSE(s->IsPlaying());
  app.Step();
  const auto& out = Audio().Captured();
  // Four steps were taken, at 735 stereo frames each: 5880 floats.
  ASSERT_EQ(out.size(), 2 * 4 * kFrameSamples) << "the frame clock pulls 1/60 s a frame";
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  // The clip has 2205 frames, so index 4409 is the right sample of the last one and index 4410 the
  // left sample of the first silent one.
  EXPECT_FLOAT_EQ(out[2 * (3 * kFrameSamples) - 1], 0.5f) << "the last frame of the clip";
  EXPECT_EQ(out[2 * (3 * kFrameSamples)], 0.0f) << "silence after it";
}

TEST_F(AudioSourceTest, LoopPlaysUntilStoppedAtItsVolume) {
  Audio().Capture(true);
  AudioSource* s = NewSource("Sounds/hum", true);
  s->Volume(0.5f);
  s->Play();
  app.Step(10);
  EXPECT_TRUE(s->IsPlaying());
  // The clip's 0.25 at half volume.
  EXPECT_FLOAT_EQ(Audio().Captured().back(), 0.125f);
  s->Stop();
  EXPECT_FALSE(s->IsPlaying());
  // Drops the sound from before the stop, so that what is checked next was mixed after it.
  Audio().ClearCaptured();
  app.Step();
  // Only the last sample of the frame is checked, because a stopped voice fades out and the first
  // ones may still carry sound.
  EXPECT_EQ(Audio().Captured().back(), 0.0f);
}

TEST_F(AudioSourceTest, ActivationStartsOnlyWithPlayOnAwakeAndDeactivationSilences) {
  AudioSource* s = NewSource("Sounds/hum", true);
  EXPECT_FALSE(s->PlayOnAwake()) << "off by default";
  s->Play();
  s->GetStagebit()->SetActive(false);
  EXPECT_FALSE(s->IsPlaying()) << "an inactive source falls silent";
  s->GetStagebit()->SetActive(true);
  EXPECT_FALSE(s->IsPlaying()) << "and does not restart by itself";

  s->PlayOnAwake(true);
  // Turning the component off and on counts as an activation, so with PlayOnAwake set it starts
  // the sound without a call to Play.
  s->Enabled(false);
  s->Enabled(true);
  EXPECT_TRUE(s->IsPlaying());

  s->GetStagebit()->SetActive(false);
  // Playing an inactive source is not an error: the call leaves it silent and logs a warning.
  s->Play();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(Vanto::Debug::Contains("cannot play while it is inactive", Vanto::LogLevel::Warning));

  // PlayOnAwake is still set, so the source is made active again to be destroyed while it has a
  // sound to leave behind.
  s->GetStagebit()->SetActive(true);
  Vanto::Object::DestroyImmediate(s->GetStagebit());
  app.Step();  // a destroyed source leaves nothing playing in the mixer
  EXPECT_EQ(Audio().Mixer().PlayingCount(), 0u);
}

TEST_F(AudioSourceTest, ReadFromContentByNameAndPlaysOnAwake) {
  // The volume of 1.5 is out of range on purpose: values read from content must be clamped like
  // those set in code.
  app.content().Write("Speaker.template.json", R"({"root": {"name": "Speaker", "components": [
      {"type": "AudioSource", "fields": {"m_Clip": "Sounds/hum", "m_Loop": true, "m_Volume": 1.5,
                                         "m_PlayOnAwake": true}}]}})");
  Stagebit* obj = Vanto::Instantiate("Speaker");
  auto* s = obj->GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->Clip(), nullptr);
  EXPECT_EQ(s->Clip()->Name(), "hum");
  EXPECT_TRUE(s->Loop());
  EXPECT_EQ(s->Volume(), 1.0f) << "volume is clamped to 0..1";
  EXPECT_TRUE(s->IsPlaying());

  // A clone keeps the clip by its path.
  auto* copy = Vanto::Instantiate(s);
  ASSERT_NE(copy->Clip(), nullptr);
  EXPECT_EQ(copy->Clip()->Path(), "Sounds/hum");
  EXPECT_TRUE(copy->IsPlaying());

  // Fields that content leaves out keep their values, a clip made in code included.
  auto made = std::make_shared<AudioClip>(std::vector<float>(10, 0.1f), 1, 44100);
  copy->Clip(made);
  // Holds the volume alone. The reader visits the clip and loop fields as well, finds nothing for
  // them and must leave them as they are, not reset them.
  Vanto::Json j = {{"m_Volume", 0.5}};
  Vanto::ContentContext ctx;
  Vanto::FieldVisitor reader(j, ctx);
  copy->Fields(reader);
  EXPECT_EQ(copy->Clip(), made);
  EXPECT_TRUE(copy->Loop());
  EXPECT_EQ(copy->Volume(), 0.5f);
}

TEST_F(AudioSourceTest, WavFormatsDecodeToFloatAtTheirOwnRate) {
  struct Row {
    const char* what;
    std::string file;
    int channels, rate;
    std::size_t frames;
    float first, second;  // first frame's samples (second = right, or the next mono frame)
  };
  // Four floats make two stereo frames; only the first pair is compared.
  float pcmF[] = {0.25f, -0.5f, 0.75f, 1.0f};
  std::string floats(reinterpret_cast<const char*>(pcmF), sizeof(pcmF));
  const Row rows[] = {
      {"16-bit mono 22.05 kHz", AudioTest::WavFile(1, 22050, 16, AudioTest::Pcm16({16384, -8192, 0})), 1, 22050, 3, 0.5f,
       -0.25f},
      {"16-bit stereo 48 kHz", AudioTest::WavFile(2, 48000, 16, AudioTest::Pcm16({16384, -16384, 0, 0})), 2, 48000, 2,
       0.5f, -0.5f},
      {"8-bit mono", AudioTest::WavFile(1, 11025, 8, std::string{char(192), char(64)}), 1, 11025, 2, 0.5f, -0.5f},
      {"32-bit float stereo", AudioTest::WavFile(2, 44100, 32, floats, 3), 2, 44100, 2, 0.25f, -0.5f},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row has its own file name, so no row can be handed the clip of an earlier one.
    std::string name = "Sounds/format" + std::to_string(n++);
    app.content().Write(name + ".wav", r.file);
    auto clip = Resources::Load<AudioClip>(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), r.channels);
    EXPECT_EQ(clip->SampleRate(), r.rate);
    ASSERT_EQ(clip->Frames(), r.frames);
    // 16-bit samples are scaled by 32768, so 16384 is 0.5. 8-bit WAV samples are unsigned with
    // silence at 128, so 192 is (192 - 128) / 128 = 0.5 and 64 is -0.5.
    EXPECT_NEAR(clip->Data()[0], r.first, 0.01);
    EXPECT_NEAR(clip->Data()[1], r.second, 0.01);
  }
}

TEST_F(AudioSourceTest, UndecodableSoundIsALoggedErrorAndASilentClip) {
  app.content().Write("Sounds/broken.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
  app.content().Write("Sounds/empty.wav", "");
  app.content().Write("Sounds/theme.ogg", "OggS\0\x02 not really");
  for (const char* path : {"Sounds/broken", "Sounds/empty", "Sounds/theme"}) {
    SCOPED_TRACE(path);
    // Clears the log on each pass, so an error about an earlier file cannot satisfy the check for
    // this one.
    Vanto::Debug::ClearCaptured();
    auto clip = Resources::Load<AudioClip>(path);
    ASSERT_NE(clip, nullptr) << "a silent clip, not a missing one";
    EXPECT_TRUE(clip->IsSilent());
    EXPECT_TRUE(Vanto::Debug::Contains("cannot decode sound \"" + std::string(path), Vanto::LogLevel::Error))
        << "the error names the file";
    AudioSource* s = NewSource(path);
    s->Play();
    // The silent clip has nothing to play, so one step later the source must not be left playing.
    app.Step();
    EXPECT_FALSE(s->IsPlaying());
  }
  // The log was last cleared at the start of the final pass, so this sees only the messages about
  // "Sounds/theme"; that path has to stay last in the list.
  EXPECT_TRUE(Vanto::Debug::Contains("OGG is not decoded", Vanto::LogLevel::Error));
}

TEST_F(AudioSourceTest, ContentCheckReportsOnlyTheBrokenSound) {
  app.content().Write("Sounds/broken.wav", "RIFF?WAVE");
  // The fixture's beep and hum are checked as well. Being valid, they must add nothing to the
  // single problem expected.
  auto problems = Vanto::CheckContent();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, "Sounds/broken.wav");
  EXPECT_NE(problems[0].message.find("cannot decode sound"), std::string::npos) << problems[0].message;
}

// Uses the game's real content, so it makes its own app with that option instead of using the
// fixture.
TEST(GameSounds, EveryGameSoundDecodesAndFadesInAndOut) {
  VantoTest::TestAppOptions options;
  options.useGameContent = true;
  VantoTest::TestApp app(options);
  struct Row {
    const char* name;
    double minSeconds, maxSeconds;
    bool loops;
    // The lowest accepted loudness; a row that leaves it out gets 0.05, and only "ticking" sets
    // its own.
    double minRms = 0.05;  // a clock's ticks are short clicks in a second of silence
  };
  const Row rows[] = {{"click", 0.02, 0.3, false}, {"pickup", 0.1, 1, false}, {"win", 0.5, 3, false},
                      {"lose", 0.5, 3, false},     {"itempanel", 0.1, 1, false}, {"bgm1", 20, 30, true},
                      {"ticking", 0.9, 1.1, true, 0.015}, {"crickets", 3, 6, true}};
  std::uintmax_t bytes = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto clip = Resources::Load<AudioClip>(std::string("Sounds/") + r.name);
    ASSERT_NE(clip, nullptr);
    ASSERT_FALSE(clip->IsSilent());
    EXPECT_GE(clip->Length(), r.minSeconds);
    EXPECT_LE(clip->Length(), r.maxSeconds);
    // The root of the mean square measures loudness over the whole clip, so one loud click in a
    // silent file does not pass as easily as it would with a peak.
    double sum = 0;
    for (float x : clip->Samples()) sum += double(x) * x;
    EXPECT_GT(std::sqrt(sum / double(clip->Samples().size())), r.minRms) << "audible";
    const auto& s = clip->Samples();
    if (r.loops) {
      // A loop goes from its last sample straight to its first, and a gap between them would be
      // heard as a click at every pass. One-shots have to begin and end near zero for the same
      // reason.
      EXPECT_NEAR(s.front(), s.back(), 0.02) << "the loop joins without a step";
    } else {
      EXPECT_NEAR(s.front(), 0.0f, 1e-3) << "starts from silence";
      EXPECT_NEAR(s.back(), 0.0f, 1e-3) << "ends in silence";
    }
    bytes += std::filesystem::file_size(VantoTest::GameContentRoot() + "/Sounds/" + r.name + ".wav");
  }
  // All eight files together must stay under 3 MiB, 3145728 bytes, so a longer track uses up room
  // the others share.
  EXPECT_LT(bytes, 3u << 20);
}
