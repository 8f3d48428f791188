// The mixer on its own: sums, volumes, the exact end of a one-shot, loops, saturation,
// resampling and use from two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <numbers>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

using Vanto::AudioClip;
using Vanto::AudioMixer;

namespace {

// Every frame of the clip is a copy of `frame`, whose length also sets the channel count: {0.25f}
// gives a mono clip, {0.1f, 0.2f} a stereo one.
std::shared_ptr<AudioClip> Constant(std::size_t frames, std::vector<float> frame, int rate = 44100) {
  std::vector<float> s;
  for (std::size_t i = 0; i < frames; ++i) s.insert(s.end(), frame.begin(), frame.end());
  return std::make_shared<AudioClip>(std::move(s), int(frame.size()), rate);
}

// Mono, at half of full scale. The cast drops a fraction of a sample, so half a second at 11025 Hz
// is 5512 samples, not 5512.5.
std::shared_ptr<AudioClip> Sine(double hz, double seconds, int rate) {
  std::vector<float> s(std::size_t(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = float(0.5 * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
  return std::make_shared<AudioClip>(std::move(s), 1, rate);
}

// The output is interleaved stereo whatever the clips are: frame k has its left sample at 2 * k
// and its right one at 2 * k + 1.
std::vector<float> Mix(AudioMixer& m, std::size_t frames) {
  std::vector<float> out(2 * frames, 123.0f);  // Mix must overwrite, not add to, what is there
  m.Mix(out.data(), frames);
  return out;
}

}  // namespace

TEST(AudioMixer, SumsVoicesScaledByTheirVolumes) {
  // The expected sides are worked out by hand. For "B at half", left is 0.25 + 0.5 * 0.1 = 0.30
  // and right is 0.25 + 0.5 * 0.2 = 0.35. In the last row A counts as 0, not as -0.25, which
  // leaves B's quarter: 0.025 and 0.05.
  struct Row {
    const char* what;
    float volumeA, volumeB;
    float left, right;
  };
  // A is mono 0.25 (both sides), B is stereo (0.1, 0.2).
  const Row rows[] = {
      {"both at full volume", 1.0f, 1.0f, 0.35f, 0.45f},
      {"B at half", 1.0f, 0.5f, 0.30f, 0.35f},
      {"A muted", 0.0f, 1.0f, 0.10f, 0.20f},
      {"volumes above 1 are clamped", 3.0f, 1.0f, 0.35f, 0.45f},
      {"negative volume is silence", -1.0f, 0.25f, 0.025f, 0.05f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    AudioMixer m;
    m.Play(Constant(64, {0.25f}), r.volumeA);
    m.Play(Constant(64, {0.1f, 0.2f}), r.volumeB);
    // The volumes were given to Play, so they must hold from frame 0. Only a later change is
    // ramped.
    auto out = Mix(m, 32);
    for (std::size_t k = 0; k < 32; ++k) {
      ASSERT_NEAR(out[2 * k], r.left, 1e-6) << "frame " << k;
      ASSERT_NEAR(out[2 * k + 1], r.right, 1e-6) << "frame " << k;
    }
  }
}

TEST(AudioMixer, VolumeChangeWhilePlayingRampsThenHolds) {
  AudioMixer m;
  auto v = m.Play(Constant(4096, {0.5f}), 1.0f, true);
  // The voice has to be sounding at full volume before the change, or there would be no old level
  // to ramp from.
  Mix(m, 16);
  m.Volume(v, 0.5f);
  auto out = Mix(m, 1024);
  // No jump larger than one ramp step, and the new level is reached exactly after the ramp.
  float prev = 0.5f;
  // The level falls by 0.25 in all, from 0.5 to 0.25, so an even ramp moves 0.25 / kRampFrames a
  // frame. The first pass compares with the last level before the change.
  for (std::size_t k = 0; k < AudioMixer::kRampFrames; ++k) {
    ASSERT_LE(std::fabs(out[2 * k] - prev), 0.25f / AudioMixer::kRampFrames + 1e-6) << "frame " << k;
    prev = out[2 * k];
  }
  for (std::size_t k = AudioMixer::kRampFrames; k < 1024; ++k) ASSERT_FLOAT_EQ(out[2 * k], 0.25f) << "frame " << k;
}

TEST(AudioMixer, OneShotFinishesInTheMixThatUsesItsLastFrame) {
  AudioMixer m;
  auto v = m.Play(Constant(100, {0.5f}));
  Mix(m, 99);
  EXPECT_TRUE(m.IsPlaying(v)) << "one frame is left";
  // Ten frames are asked for with one left: frame 0 still carries sound, and the mixer must fill
  // the other nine with zeros.
  auto out = Mix(m, 10);
  EXPECT_FALSE(m.IsPlaying(v));
  EXPECT_FLOAT_EQ(out[0], 0.5f) << "the last frame is played";
  for (std::size_t k = 1; k < 10; ++k) EXPECT_EQ(out[2 * k], 0.0f) << "frame " << k << " is after the end";
  EXPECT_EQ(m.PlayingCount(), 0u);
}

TEST(AudioMixer, LoopWrapsSeamlesslyUntilStopped) {
  // Each frame has a value of its own, so a frame skipped or repeated at the wrap would show up in
  // the comparison.
  std::vector<float> ramp(100);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 100.0f;
  AudioMixer m;
  auto v = m.Play(std::make_shared<AudioClip>(ramp, 1, 44100), 1.0f, true);
  auto out = Mix(m, 1000);
  EXPECT_TRUE(m.IsPlaying(v));
  // 1000 frames are exactly ten passes, which leaves the voice back at frame 0. The count of 99 +
  // 1 frames below relies on that.
  for (std::size_t k = 0; k < 1000; ++k) ASSERT_FLOAT_EQ(out[2 * k], ramp[k % 100]) << "frame " << k;

  // Switching the loop off lets the current pass run out.
  m.Loop(v, false);
  Mix(m, 99);
  EXPECT_TRUE(m.IsPlaying(v));
  Mix(m, 1);
  EXPECT_FALSE(m.IsPlaying(v));

  auto w = m.Play(std::make_shared<AudioClip>(ramp, 1, 44100), 1.0f, true);
  // Stopped before any mix has used the voice, so nothing of it may be heard, not even a fade.
  m.Stop(w);
  EXPECT_FALSE(m.IsPlaying(w));
  out = Mix(m, 10);
  // This is frame 1, not frame 0: the ramp starts at 0, so a silent frame 0 would prove nothing,
  // while frame 1 would be 0.01 if the voice still played.
  EXPECT_EQ(out[2], 0.0f) << "a stopped voice is silent";
}

TEST(AudioMixer, StopIsImmediateForTheCallerAndFadesOutForTheEar) {
  AudioMixer m;
  auto v = m.Play(Constant(4096, {0.5f}), 1.0f, true);
  // Without this mix the voice would not have sounded yet, and there would be nothing to fade.
  Mix(m, 8);
  m.Stop(v);
  EXPECT_FALSE(m.IsPlaying(v));
  EXPECT_EQ(m.PlayingCount(), 0u);
  // A new voice started during the fade gets a slot of its own and sounds alongside it.
  auto w = m.Play(Constant(4096, {0.25f}), 1.0f, true);
  EXPECT_NE(w.index, v.index);
  auto out = Mix(m, 2 * AudioMixer::kRampFrames);
  // Both voices together at the moment of the stop: 0.5 from the old one and 0.25 from the new
  // one.
  float prev = 0.75f;
  for (std::size_t k = 0; k < AudioMixer::kRampFrames; ++k) {
    ASSERT_LE(out[2 * k], prev) << "frame " << k;
    ASSERT_GE(prev - out[2 * k], 0.0f);
    // Only the old voice's 0.5 fades, so an even fade drops 0.5 / kRampFrames a frame; a sudden
    // cut would drop it all at once.
    ASSERT_LE(prev - out[2 * k], 0.5f / AudioMixer::kRampFrames + 1e-6) << "no step at frame " << k;
    prev = out[2 * k];
  }
  for (std::size_t k = AudioMixer::kRampFrames; k < 2 * AudioMixer::kRampFrames; ++k)
    ASSERT_FLOAT_EQ(out[2 * k], 0.25f) << "only the new voice at frame " << k;
  m.Volume(v, 1.0f);  // a stopped voice stays stopped
  EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.25f);
}

TEST(AudioMixer, SumIsClampedToFullScale) {
  AudioMixer m;
  m.Play(Constant(8, {0.8f, -0.8f}));
  m.Play(Constant(8, {0.8f, -0.8f}));
  m.Play(Constant(8, {0.3f, 0.3f}));
  // Unclamped, the left side would be 0.8 + 0.8 + 0.3 = 1.9 and the right side -0.8 - 0.8 + 0.3 =
  // -1.3.
  auto out = Mix(m, 8);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], -1.0f);
}

TEST(AudioMixer, ResamplingKeepsDurationAndPitch) {
  struct Row {
    int clipRate, mixRate;
  };
  const Row rows[] = {{22050, 44100}, {44100, 48000}, {48000, 44100}, {44100, 22050}, {11025, 48000}, {44100, 44100}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.clipRate) + " Hz clip at " + std::to_string(r.mixRate) + " Hz");
    AudioMixer m(r.mixRate);
    const double seconds = 0.5, hz = 441;
    auto clip = Sine(hz, seconds, r.clipRate);
    auto v = m.Play(clip);
    // The clip's length in output frames. 11025 frames at 22050 Hz become 22050 at 44100 Hz; 5512
    // frames at 11025 Hz become 23998 at 48000 Hz.
    const std::size_t expected = std::size_t(std::llround(double(clip->Frames()) * r.mixRate / r.clipRate));
    std::vector<float> out(2 * (expected + 8));
    m.Mix(out.data(), expected - 2);
    EXPECT_TRUE(m.IsPlaying(v)) << "still playing two frames before the expected end";
    // Carries on in the buffer where the first mix ended. The ten frames reach 8 past the expected
    // end, which is why the buffer has that much room to spare.
    m.Mix(out.data() + 2 * (expected - 2), 10);
    EXPECT_FALSE(m.IsPlaying(v));
    // Rising zero crossings of the left channel count the periods: the pitch is unchanged.
    int crossings = 0;
    for (std::size_t k = 1; k < expected; ++k) crossings += out[2 * (k - 1)] < 0 && out[2 * k] >= 0;
    // Half a second of 441 Hz is 220.5 periods, so 220 or 221 crossings pass.
    EXPECT_NEAR(crossings, hz * seconds, 1);
  }
}

TEST(AudioMixer, StaleVoiceDoesNotReachTheVoiceReusingItsSlot) {
  AudioMixer m;
  auto old = m.Play(Constant(4, {0.5f}));
  // Uses up all four frames, so the voice ends by itself and its handle goes stale without a call
  // to Stop.
  Mix(m, 4);
  ASSERT_FALSE(m.IsPlaying(old));
  auto now = m.Play(Constant(64, {0.5f}), 1.0f, true);
  // Had the old handle reached the new voice, this would have ended it and the check of `now`
  // below would fail.
  m.Stop(old);
  m.Volume(old, 0.0f);
  EXPECT_TRUE(m.IsPlaying(now));
  EXPECT_FALSE(m.IsPlaying(old));
  EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.5f);
}

TEST(AudioMixer, EmptyOrMissingClipIsFinishedAtOnce) {
  AudioMixer m;
  // Play still returns a voice that can be asked about, so callers need not check the clip first.
  EXPECT_FALSE(m.IsPlaying(m.Play(std::make_shared<AudioClip>())));
  EXPECT_FALSE(m.IsPlaying(m.Play(nullptr)));
  EXPECT_EQ(Mix(m, 4)[0], 0.0f);
}

TEST(AudioMixer, DeviceThreadMixesWhileMainThreadStartsAndStops) {
  AudioMixer m;
  auto clip = Constant(300, {0.01f, 0.01f});
  std::atomic<bool> done{false};
  std::thread device([&] {
    std::vector<float> out(2 * 256);
    while (!done) {
      m.Mix(out.data(), 256);
      // A failed ASSERT returns from this lambda only: the thread ends early and can still be
      // joined.
      for (float s : out) ASSERT_LE(std::fabs(s), 1.0f);
    }
  });
  std::vector<Vanto::AudioVoice> voices;
  for (int i = 0; i < 2000; ++i) {
    voices.push_back(m.Play(clip, 0.5f, i % 3 == 0));
    // Odd passes stop the voices in order from the oldest: i = 1 stops voice 0, i = 3 voice 1.
    // Many may have finished by then, so stale handles are used under load too.
    if (i % 2) m.Stop(voices[std::size_t(i) / 2]);
    m.Volume(voices.back(), 0.25f);
    (void)m.IsPlaying(voices[std::size_t(i) / 3]);
  }
  // Must come before the join, since the device loop ends only on this flag.
  done = true;
  device.join();
  m.StopAll();
  EXPECT_EQ(m.PlayingCount(), 0u);
}

// A deferred clip (a long track converted on a worker) is playing from the start, but the
// mixer leaves it silent and where it is until its samples are in; readers of the samples wait.
TEST(AudioMixer, ADeferredClipStartsFromItsFirstFrameOnceItsSamplesAreIn) {
  // Holds the samples back until the test lets them go, so the checks before set_value do not
  // depend on timing.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // One channel, 44100 Hz and 4 frames are stated up front, so the length is known before any
  // sample exists.
  auto clip = Vanto::AudioClip::Deferred(1, 44100, 4, [released] {
    released.wait();
    return Vanto::AudioClip::SampleBuffer{0.5f, 0.25f, 0.125f};  // one short: padded with silence
  });
  EXPECT_EQ(clip->Frames(), 4u);
  EXPECT_FALSE(clip->Ready());
  AudioMixer m;
  auto voice = m.Play(clip);
  EXPECT_TRUE(m.IsPlaying(voice));
  EXPECT_EQ(Mix(m, 2), std::vector<float>(4, 0.0f)) << "silent while the samples are made";
  EXPECT_EQ(m.Time(voice), 0.0);
  // Has to come before Samples() below, which waits for the samples and would otherwise never
  // return.
  release.set_value();
  EXPECT_EQ(clip->Samples(), (Vanto::AudioClip::SampleBuffer{0.5f, 0.25f, 0.125f, 0.0f})) << "a reader waits for them";
  // Nothing was lost to the earlier silent mix: the first sample comes first, and each mono sample
  // goes to both sides.
  EXPECT_EQ(Mix(m, 4), (std::vector<float>{0.5f, 0.5f, 0.25f, 0.25f, 0.125f, 0.125f, 0, 0}));
  EXPECT_FALSE(m.IsPlaying(voice));
}
