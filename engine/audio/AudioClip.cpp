#include "engine/audio/AudioClip.h"

#include <atomic>
#include <exception>
#include <string>
#include <thread>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"

namespace Vanto {
namespace {

std::atomic<AudioClip::Decoder>& DecoderSlot() {
  static std::atomic<AudioClip::Decoder> decoder{nullptr};
  return decoder;
}

// Every sound ending goes through the same decoder, so an .ogg dropped into the content gets a
// clear message instead of reading as a missing resource.
// Sound files are handed over as their first 64 KiB where the platform can read the rest later:
// a long track is then read and converted off the loading thread.
const RegisterResourceLoader<AudioClip> registerClips(
    {".wav", ".ogg"}, [](ResourceFile& file) { return std::shared_ptr<Asset>(AudioClip::Decode(file)); }, 64 * 1024);

}  // namespace

void AudioClip::CheckFormat(int channels, int sampleRate) {
  if (channels != 1 && channels != 2)
    throw ArgumentError("an audio clip has 1 or 2 channels, not " + std::to_string(channels));
  if (sampleRate <= 0) throw ArgumentError("an audio clip needs a positive sample rate, not " + std::to_string(sampleRate));
}

AudioClip::AudioClip(SampleBuffer samples, int channels, int sampleRate)
    : samples_(std::move(samples)), channels_(channels), sampleRate_(sampleRate) {
  CheckFormat(channels, sampleRate);
  if (samples_.size() % std::size_t(channels) != 0)
    throw ArgumentError("an audio clip's samples must hold whole frames");
  frames_ = samples_.size() / std::size_t(channels);
}

AudioClip::AudioClip(const std::vector<float>& samples, int channels, int sampleRate)
    : AudioClip(SampleBuffer(samples.begin(), samples.end()), channels, sampleRate) {}

AudioClip::AudioClip(PendingTag, int channels, int sampleRate, std::size_t frames)
    : channels_(channels), sampleRate_(sampleRate), frames_(frames), ready_(false) {
  CheckFormat(channels, sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::Deferred(int channels, int sampleRate, std::size_t frames,
                                               std::function<SampleBuffer()> make) {
  std::shared_ptr<AudioClip> clip(new AudioClip(PendingTag{}, channels, sampleRate, frames));
  // The worker keeps the clip alive until its samples are in.
  std::thread([clip, make = std::move(make)] {
    SampleBuffer samples;
    try {
      samples = make();
    } catch (const ContentClosedError&) {
      // The app went while the track was read: nobody plays it any more, nothing to say.
    } catch (const std::exception& e) {
      Debug::LogError(std::string("a sound could not be decoded: ") + e.what() + "; it plays as silence");
    }
    clip->Complete(std::move(samples));
  }).detach();
  return clip;
}

void AudioClip::Complete(SampleBuffer samples) {
  samples.resize(frames_ * std::size_t(channels_), 0.0f);
  {
    std::lock_guard lock(readyMutex_);
    samples_ = std::move(samples);
    ready_.store(true, std::memory_order_release);
  }
  readyCv_.notify_all();
}

const AudioClip::SampleBuffer& AudioClip::Samples() const {
  if (!Ready()) {
    std::unique_lock lock(readyMutex_);
    readyCv_.wait(lock, [&] { return ready_.load(std::memory_order_acquire); });
  }
  return samples_;
}

void AudioClip::SetDecoder(Decoder decoder) { DecoderSlot().store(decoder); }

bool AudioClip::HasDecoder() { return DecoderSlot().load() != nullptr; }

std::shared_ptr<AudioClip> AudioClip::Decode(ResourceFile& file) {
  std::string reason;
  if (Decoder decode = DecoderSlot().load()) {
    try {
      if (auto clip = decode(file)) return clip;
      reason = "the decoder gave no clip";
    } catch (const std::exception& e) {
      reason = e.what();
    }
  } else {
    reason = "no audio decoder is installed (the SDL platform library installs it)";
  }
  Debug::LogError("cannot decode sound \"" + file.file + "\": " + reason + "; it plays as silence");
  return std::make_shared<AudioClip>();
}

}  // namespace Vanto
