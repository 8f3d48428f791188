// The app's audio: owns the mixer and decides who pulls samples from it. Every App has one
// (created by a system factory). Until an audio device is attached, the frame clock pulls: at
// each frame's after-update step it mixes as many frames as the frame's unscaled time covers,
// so a headless run hears, finishes and loops sounds exactly in step with the frames and the
// same run always gives the same samples. A device (the SDL platform's, see SdlAudio.h)
// pulls from its own thread instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/App.h"

namespace Vanto {

// An output that pulls from the mixer on its own (a sound card).
class AudioDevice {
public:
  virtual ~AudioDevice() = default;
  virtual std::string Name() const = 0;
};

class AudioSystem : public EngineSystem {
public:
  explicit AudioSystem(App& app);
  ~AudioSystem() override;

  // The audio system of the running app, or null when no app runs.
  static AudioSystem* Current();

  AudioMixer& Mixer() { return *mixer_; }
  const std::shared_ptr<AudioMixer>& SharedMixer() const { return mixer_; }

  // The device replaces the frame clock as the puller; detaching (or a new device) closes the
  // old one first, and the frame clock takes over again from the next frame.
  void AttachDevice(std::unique_ptr<AudioDevice> device);
  void DetachDevice();
  AudioDevice* Device() const { return device_.get(); }

  // Frame-clock pulling: the step that the frame loop runs, and a direct pull for tools.
  void AfterUpdate() override;
  void Pull(std::size_t frames);
  std::uint64_t PulledFrames() const { return pulled_; }

  // Keeps what the frame clock mixed (interleaved stereo), for tests and recordings.
  void Capture(bool on);
  bool Capturing() const { return capture_; }
  const std::vector<float>& Captured() const { return captured_; }
  void ClearCaptured() { captured_.clear(); }

private:
  App& app_;
  std::shared_ptr<AudioMixer> mixer_;
  std::unique_ptr<AudioDevice> device_;
  std::vector<float> scratch_;
  std::vector<float> captured_;
  // Unscaled time the frame clock has covered since it last took over, the frames it pulled
  // in that time and at which rate.
  double clockSeconds_ = 0;
  std::uint64_t clockFrames_ = 0;
  int clockRate_ = 0;
  std::uint64_t pulled_ = 0;
  bool capture_ = false;
};

}  // namespace Vanto
