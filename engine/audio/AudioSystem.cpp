#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

namespace Vanto {
namespace {

const bool registered = [] {
  RegisterSystemFactory([](App& app) -> std::unique_ptr<EngineSystem> { return std::make_unique<AudioSystem>(app); });
  return true;
}();

// Mixing in blocks keeps the scratch buffer small on long frames.
constexpr std::size_t kBlockFrames = 1024;

}  // namespace

AudioSystem::AudioSystem(App& app) : app_(app), mixer_(std::make_shared<AudioMixer>()) {
  scratch_.resize(2 * kBlockFrames);
}

AudioSystem::~AudioSystem() { DetachDevice(); }

AudioSystem* AudioSystem::Current() {
  App* app = App::Current();
  return app ? app->GetSystem<AudioSystem>() : nullptr;
}

void AudioSystem::AttachDevice(std::unique_ptr<AudioDevice> device) {
  DetachDevice();
  device_ = std::move(device);
}

void AudioSystem::DetachDevice() {
  device_.reset();  // closing waits for the device's thread to leave the mixer
  clockRate_ = 0;   // the frame clock starts afresh rather than catching up on the device's time
}

void AudioSystem::AfterUpdate() {
  if (device_) return;
  int rate = mixer_->SampleRate();
  if (rate != clockRate_) {
    clockRate_ = rate;
    clockSeconds_ = 0;
    clockFrames_ = 0;
  }
  clockSeconds_ += std::max(0.0f, app_.GetClock().unscaledDeltaTime);
  // Whole frames due by now, from the total time, so rounding never drifts over a long run.
  auto due = std::uint64_t(std::llround(clockSeconds_ * double(rate)));
  if (due > clockFrames_) {
    std::size_t n = std::size_t(due - clockFrames_);
    clockFrames_ += n;
    Pull(n);
  }
}

void AudioSystem::Pull(std::size_t frames) {
  while (frames > 0) {
    std::size_t n = std::min(frames, kBlockFrames);
    mixer_->Mix(scratch_.data(), n);
    if (capture_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.begin() + std::ptrdiff_t(2 * n));
    pulled_ += n;
    frames -= n;
  }
}

void AudioSystem::Capture(bool on) {
  capture_ = on;
  if (!on) captured_.clear();
}

}  // namespace Vanto
