#include "engine/audio/AudioClip.h"

#include <atomic>
#include <exception>
#include <string>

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
const RegisterResourceLoader<AudioClip> registerClips({".wav", ".ogg"}, [](const ResourceFile& file) {
  return std::shared_ptr<Asset>(AudioClip::Decode(file));
});

}  // namespace

AudioClip::AudioClip(std::vector<float> samples, int channels, int sampleRate)
    : samples_(std::move(samples)), channels_(channels), sampleRate_(sampleRate) {
  if (channels != 1 && channels != 2)
    throw ArgumentError("an audio clip has 1 or 2 channels, not " + std::to_string(channels));
  if (sampleRate <= 0) throw ArgumentError("an audio clip needs a positive sample rate, not " + std::to_string(sampleRate));
  if (samples_.size() % std::size_t(channels) != 0)
    throw ArgumentError("an audio clip's samples must hold whole frames");
}

void AudioClip::SetDecoder(Decoder decoder) { DecoderSlot().store(decoder); }

bool AudioClip::HasDecoder() { return DecoderSlot().load() != nullptr; }

std::shared_ptr<AudioClip> AudioClip::Decode(const ResourceFile& file) {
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
