// The sound part of the game's state actions: plays a clip now or after a delay (game time)
// through the audio manager, and stops the loops it started when its object is disabled.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace Game {

class LWAudioCtrl : public Vanto::Component {
public:
  LWAudioCtrl() { m_loops.reserve(2); }

  std::vector<std::shared_ptr<Vanto::AudioClip>> m_loops;  // loops this component started

  void PlaySoundFSMAction(const std::shared_ptr<Vanto::AudioClip>& audioClip, float delayTime, bool loop);
  void PlaySound(const std::shared_ptr<Vanto::AudioClip>& audioClip);
  void PlayLoopSound(const std::shared_ptr<Vanto::AudioClip>& audioClip);
  void StopLoopSound(const std::shared_ptr<Vanto::AudioClip>& audioClip);

  void OnDisable() override;

private:
  Vanto::Routine delayPlaySound(std::shared_ptr<Vanto::AudioClip> audioClip, float delayTime, bool loop);
  void play(const std::shared_ptr<Vanto::AudioClip>& audioClip, bool loop);
};

}  // namespace Game
