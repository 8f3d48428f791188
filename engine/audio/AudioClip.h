// A sound in memory: 32-bit float samples, interleaved, one or two channels, at the rate of the
// file it came from (the mixer resamples while it plays). Clips are loaded as resources
// ("Sounds/bgm1" finds "Sounds/bgm1.wav"); the decoder itself is installed by the platform
// library, because only it may use SDL. A file that cannot be decoded is a logged error and a
// silent clip, so a broken sound never stops the game.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/LargeBlock.h"
#include "engine/core/Resources.h"

namespace Vanto {

class AudioClip : public Asset {
public:
  // A track's samples are megabytes: big ones live in huge pages.
  using SampleBuffer = std::vector<float, LargeAllocator<float>>;

  // A silent clip (no frames).
  AudioClip() = default;
  bool ReleasedWhenUnused() const override { return true; }
  // Throws ArgumentError unless channels is 1 or 2, the rate is positive and the samples hold
  // whole frames.
  AudioClip(SampleBuffer samples, int channels, int sampleRate);
  AudioClip(const std::vector<float>& samples, int channels, int sampleRate);

  // A clip of `frames` frames whose samples `make` produces on a worker thread, so that a long
  // track does not hold up the frame that loads it. The mixer starts it when they are there;
  // Data and Samples wait for them. `make` must give frames x channels samples (a shorter result
  // is padded with silence).
  static std::shared_ptr<AudioClip> Deferred(int channels, int sampleRate, std::size_t frames,
                                             std::function<SampleBuffer()> make);

  int Channels() const { return channels_; }
  int SampleRate() const { return sampleRate_; }
  std::size_t Frames() const { return frames_; }
  // Seconds.
  double Length() const { return double(Frames()) / double(sampleRate_); }
  bool IsSilent() const { return frames_ == 0; }
  // Whether the samples are there (always, unless the clip is deferred and still being made).
  bool Ready() const { return ready_.load(std::memory_order_acquire); }
  const float* Data() const { return Samples().data(); }
  const SampleBuffer& Samples() const;

  // Turns a file's bytes into a clip (it may take them); throws (FormatError) with the reason
  // when it cannot.
  using Decoder = std::shared_ptr<AudioClip> (*)(ResourceFile& file);
  static void SetDecoder(Decoder decoder);
  static bool HasDecoder();
  // Decodes with the installed decoder; any failure is logged as an error naming the file and
  // gives a silent clip.
  static std::shared_ptr<AudioClip> Decode(ResourceFile& file);

private:
  struct PendingTag {};
  AudioClip(PendingTag, int channels, int sampleRate, std::size_t frames);
  void Complete(SampleBuffer samples);
  static void CheckFormat(int channels, int sampleRate);

  SampleBuffer samples_;
  int channels_ = 1;
  int sampleRate_ = 44100;
  std::size_t frames_ = 0;
  std::atomic<bool> ready_{true};
  mutable std::mutex readyMutex_;
  mutable std::condition_variable readyCv_;
};

}  // namespace Vanto
