// The mixer: sums the playing voices, each a clip with its volume and loop flag, into
// interleaved stereo float frames at the output rate, resampling each clip on the way (linear
// interpolation in 32.32 fixed point, so a clip lasts as long at any output rate), and clamps
// the sum to [-1, 1]. A one-shot voice stops being "playing" in the very Mix call that
// consumes its clip's last frame, never earlier or later. A voice stopped while it sounds is
// no longer playing at once but fades out over a short ramp, so stopping does not click.
//
// Thread safety: one lock guards all state, so the audio device's thread may call Mix while
// the main thread starts, stops and queries voices. Mix never allocates or frees memory (a
// finished voice keeps its clip until its slot is reused on the main thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Vanto {

class AudioClip;

// A playing (or finished) clip in the mixer. The generation keeps a stale handle from
// reaching a voice that reuses its slot.
struct AudioVoice {
  std::uint32_t index = 0;  // slot + 1; 0 means none
  std::uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(AudioVoice, AudioVoice) = default;
};

class AudioMixer {
public:
  static constexpr int kChannels = 2;
  static constexpr int kDefaultRate = 44100;
  // Frames over which a volume change or a stop of a voice that is already sounding is spread,
  // so that neither clicks (about 6 ms at 44.1 kHz).
  static constexpr std::size_t kRampFrames = 256;

  explicit AudioMixer(int sampleRate = kDefaultRate);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // The output rate in frames per second. Throws ArgumentError unless positive.
  int SampleRate() const;
  void SampleRate(int rate);

  // Starts the clip from its beginning. Volume is clamped to 0..1 (NaN gives 0). A null or
  // empty clip gives a voice that has already finished.
  AudioVoice Play(std::shared_ptr<const AudioClip> clip, float volume = 1.0f, bool loop = false);
  void Stop(AudioVoice voice);
  void StopAll();
  bool IsPlaying(AudioVoice voice) const;
  void Volume(AudioVoice voice, float volume);
  void Loop(AudioVoice voice, bool loop);
  // Seconds into the clip (0 for a voice that is not playing).
  double Time(AudioVoice voice) const;

  std::size_t PlayingCount() const;
  // Frames produced by Mix since the mixer was made.
  std::uint64_t MixedFrames() const;

  // Writes `frames` stereo frames (2 * frames floats) to out, replacing what was there.
  void Mix(float* out, std::size_t frames);

  static float ClampVolume(float volume);

private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    std::uint64_t pos = 0;  // 32.32 fixed-point frame position in the clip
    float volume = 1;       // target
    float gain = 1;         // applied now; moves to volume over a ramp
    float rampStep = 0;
    std::size_t rampLeft = 0;
    std::uint32_t generation = 1;
    bool loop = false;
    bool playing = false;
    bool releasing = false;  // stopped, fading out; its slot is not free yet
    bool sounded = false;  // has been mixed at least once
  };

  Voice* Find(AudioVoice voice);
  const Voice* Find(AudioVoice voice) const;
  void MixVoice(Voice& v, float* out, std::size_t frames, std::uint64_t step);
  void Release(Voice& v);
  void DropInactive();

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<std::uint32_t> active_;  // voices playing or releasing, in start order
  std::uint64_t mixedFrames_ = 0;
  int sampleRate_;
};

}  // namespace Vanto
