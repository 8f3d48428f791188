// The real output path: SDL's audio device pulling the app's mixer on its own thread. The
// disk driver writes what the device played to a file, which is read back here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"
#include "engine/platform/sdl/SdlAudio.h"
#include "tests/engine/audio/AudioTestWav.h"
#include "tests/support/TestApp.h"

using Vanto::AudioSource;
using Vanto::AudioSystem;

TEST(SdlAudio, DiskDriverWritesTheMusicAudibly) {
  VantoTest::TempDir dir;
  const std::string file = (dir.Path() / "out.raw").string();
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  VantoTest::TestAppOptions options;
  options.useGameContent = true;
  VantoTest::TestApp app(options);
  auto* music = Vanto::Stagebit::Create("music")->AddComponent<AudioSource>();
  music->Clip(Vanto::Resources::Load<Vanto::AudioClip>("Sounds/bgm1"));
  music->Loop(true);
  music->Play();

  auto& audio = *app.app().GetSystem<AudioSystem>();
  ASSERT_TRUE(Vanto::OpenSdlAudioDevice(app.app())) << "disk audio driver";
  ASSERT_NE(audio.Device(), nullptr);
  // While the device plays, the frame clock leaves the mixer alone.
  const auto pulledBefore = audio.PulledFrames();
  app.Step(5);
  EXPECT_EQ(audio.PulledFrames(), pulledBefore);

  // Wait for about half a second of output (the disk driver paces itself like a sound card).
  const auto wanted = std::uintmax_t(audio.Mixer().SampleRate()) / 2 * 2 * sizeof(float);
  for (int i = 0; i < 300; ++i) {
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) >= wanted) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Vanto::CloseSdlAudioDevice(app.app());
  EXPECT_EQ(audio.Device(), nullptr);
  EXPECT_TRUE(music->IsPlaying()) << "the music loops on";

  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float x;
  while (in.read(reinterpret_cast<char*>(&x), sizeof x)) samples.push_back(x);
  ASSERT_GE(samples.size() * sizeof(float), wanted);
  double sum = 0;
  float peak = 0;
  for (float s : samples) {
    sum += double(s) * s;
    peak = std::max(peak, std::fabs(s));
  }
  const double rms = std::sqrt(sum / double(samples.size()));
  EXPECT_GT(rms, 0.05) << "RMS of " << samples.size() << " samples";
  EXPECT_LE(peak, 1.0f);

  // Closed, the frame clock pulls again from the next frame.
  app.Step();
  EXPECT_GT(audio.PulledFrames(), pulledBefore);
}

TEST(SdlAudio, WithoutADeviceTheFrameClockKeepsPulling) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  VantoTest::TestApp app;
  EXPECT_FALSE(Vanto::OpenSdlAudioDevice(app.app()));
  EXPECT_TRUE(Vanto::Debug::Contains("no audio device", Vanto::LogLevel::Warning));
  auto& audio = *app.app().GetSystem<AudioSystem>();
  EXPECT_EQ(audio.Device(), nullptr);
  app.Step(3);
  EXPECT_EQ(audio.PulledFrames(), 3u * 735u);
}

// The direct PCM reader must give exactly what SDL's reader gives, for the game's own sounds
// and for the forms it takes (8-bit, stereo, an odd-sized chunk before the samples); forms it
// leaves alone still decode through SDL.
TEST(SdlAudio, DirectPcmReadingMatchesSdl) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  auto add = [&](std::string name, const std::string& wav) { files.emplace_back(std::move(name), std::vector<std::uint8_t>(wav.begin(), wav.end())); };
  add("16-bit stereo", AudioTest::WavFile(2, 48000, 16, AudioTest::Pcm16({16384, -16384, 32767, -32768, 1, -1})));
  add("8-bit mono", AudioTest::WavFile(1, 11025, 8, std::string{char(0), char(128), char(255), char(64)}));
  std::string withList = AudioTest::WavFile(1, 22050, 16, AudioTest::Pcm16({100, -200, 300}));
  withList.insert(12, std::string("LIST") + std::string{3, 0, 0, 0} + "abc" + std::string(1, '\0'));
  withList.replace(4, 4, std::string{char((withList.size() - 8) & 0xff), char((withList.size() - 8) >> 8), 0, 0});
  add("odd chunk first", withList);
  add("32-bit float (through SDL)", AudioTest::WavFile(1, 44100, 32, std::string("\0\0\200\076", 4), 3));
  VantoTest::TestAppOptions options;
  options.useGameContent = true;
  VantoTest::TestApp app(options);
  for (const char* sound : {"bgm1", "click", "crickets", "itempanel", "lose", "pickup", "ticking", "win"})
    files.emplace_back(sound, Vanto::Resources::ReadFileBytes(std::string("Sounds/") + sound + ".wav"));

  for (const auto& [name, bytes] : files) {
    auto direct = Vanto::DecodeSdlWav(bytes), sdl = Vanto::DecodeWavWithSdl(bytes);
    ASSERT_TRUE(direct && sdl) << name;
    EXPECT_EQ(direct->Channels(), sdl->Channels()) << name;
    EXPECT_EQ(direct->SampleRate(), sdl->SampleRate()) << name;
    EXPECT_EQ(direct->Samples(), sdl->Samples()) << name;
    // Handing over the bytes converts a long track (the music) on a worker: the same samples.
    auto handed = Vanto::DecodeSdlWav(std::vector<std::uint8_t>(bytes));
    EXPECT_EQ(handed->Frames(), sdl->Frames()) << name;
    EXPECT_EQ(handed->Samples(), sdl->Samples()) << name;
  }
}

// Sound resources are handed to the decoder as their first 64 KiB: a long plain PCM track is
// then read and converted by its worker, anything else is read whole at once; either way the
// clip is the one SDL reads from the whole file.
TEST(SdlAudio, LongSoundResourcesLoadWholeFromTheirHead) {
  std::vector<std::int16_t> ramp(300000);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = std::int16_t(int(i % 65536) - 32768);
  std::string floats(200000 * 4, '\0');
  for (std::size_t i = 0; i < 200000; ++i) {
    float f = float(i % 100) / 100.0f;
    std::memcpy(&floats[i * 4], &f, 4);
  }
  std::string afterBigChunk = AudioTest::WavFile(1, 22050, 16, AudioTest::Pcm16(ramp));
  afterBigChunk.insert(12, std::string("LIST") + std::string{char(0x40), char(0x1f), char(0x01), 0} + std::string(0x11f40, 'x'));
  const std::uint32_t riff = std::uint32_t(afterBigChunk.size() - 8);
  afterBigChunk.replace(4, 4, std::string{char(riff), char(riff >> 8), char(riff >> 16), char(riff >> 24)});
  const std::pair<const char*, std::string> files[] = {
      {"Sounds/Long", AudioTest::WavFile(1, 22050, 16, AudioTest::Pcm16(ramp))},
      {"Sounds/LongFloat", AudioTest::WavFile(1, 44100, 32, floats, 3)},
      {"Sounds/AfterBigChunk", afterBigChunk},
  };
  VantoTest::TestApp app;
  for (const auto& [path, wav] : files) {
    app.content().Write(std::string(path) + ".wav", wav);
    auto clip = Vanto::Resources::Load<Vanto::AudioClip>(path);
    ASSERT_TRUE(clip) << path;
    auto sdl = Vanto::DecodeWavWithSdl(std::vector<std::uint8_t>(wav.begin(), wav.end()));
    EXPECT_EQ(clip->Frames(), sdl->Frames()) << path;
    EXPECT_EQ(clip->SampleRate(), sdl->SampleRate()) << path;
    EXPECT_EQ(clip->Samples(), sdl->Samples()) << path;
  }
  EXPECT_FALSE(Vanto::Debug::Contains("cannot decode", Vanto::LogLevel::Error));
}

// A long track whose file changes after its head was read (cut short, or another format) is an
// error and plays as silence of the length first read, never as other samples.
TEST(SdlAudio, ATrackThatChangesWhileReadPlaysAsSilence) {
  std::vector<std::int16_t> ramp(300000, 1000);
  const std::string wav = AudioTest::WavFile(1, 22050, 16, AudioTest::Pcm16(ramp));
  const std::string other = AudioTest::WavFile(1, 44100, 16, AudioTest::Pcm16(ramp));
  const std::pair<const char*, std::string> changes[] = {{"cut short", wav.substr(0, 200000)}, {"another rate", other}};
  for (const auto& [name, now] : changes) {
    Vanto::Debug::ClearCaptured();
    Vanto::ResourceFile file{"Sounds/Track", "Sounds/Track.wav", std::vector<std::uint8_t>(wav.begin(), wav.begin() + 65536)};
    file.partial = true;
    file.reader = [now = now](std::size_t offset, std::size_t maxBytes) -> std::optional<std::vector<std::uint8_t>> {
      if (offset >= now.size()) return std::vector<std::uint8_t>{};
      const std::size_t n = std::min(maxBytes, now.size() - offset);
      return std::vector<std::uint8_t>(now.begin() + std::ptrdiff_t(offset), now.begin() + std::ptrdiff_t(offset + n));
    };
    auto clip = Vanto::DecodeSdlWav(file);
    ASSERT_TRUE(clip) << name;
    const auto& samples = clip->Samples();  // waits for the worker
    EXPECT_EQ(clip->Frames(), ramp.size()) << name;
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; })) << name;
    EXPECT_TRUE(Vanto::Debug::Contains("changed while it was read", Vanto::LogLevel::Error)) << name;
  }
}
