// A sound in memory: 32-bit float samples, interleaved, one or two channels, at the rate of the
// file it came from (the mixer resamples while it plays). Clips are loaded as resources
// ("Sounds/bgm1" finds "Sounds/bgm1.wav"); the decoder itself is installed by the platform
// library, because only it may use SDL. A file that cannot be decoded is a logged error and a
// silent clip, so a broken sound never stops the game.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Resources.h"

namespace Vanto {

class AudioClip : public Asset {
public:
  // A silent clip (no frames).
  AudioClip() = default;
  // Throws ArgumentError unless channels is 1 or 2, the rate is positive and the samples hold
  // whole frames.
  AudioClip(std::vector<float> samples, int channels, int sampleRate);

  int Channels() const { return channels_; }
  int SampleRate() const { return sampleRate_; }
  std::size_t Frames() const { return samples_.size() / std::size_t(channels_); }
  // Seconds.
  double Length() const { return double(Frames()) / double(sampleRate_); }
  bool IsSilent() const { return samples_.empty(); }
  const float* Data() const { return samples_.data(); }
  const std::vector<float>& Samples() const { return samples_; }

  // Turns a file's bytes into a clip; throws (FormatError) with the reason when it cannot.
  using Decoder = std::shared_ptr<AudioClip> (*)(const ResourceFile& file);
  static void SetDecoder(Decoder decoder);
  static bool HasDecoder();
  // Decodes with the installed decoder; any failure is logged as an error naming the file and
  // gives a silent clip.
  static std::shared_ptr<AudioClip> Decode(const ResourceFile& file);

private:
  std::vector<float> samples_;
  int channels_ = 1;
  int sampleRate_ = 44100;
};

}  // namespace Vanto
