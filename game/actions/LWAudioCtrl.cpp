/*
 * Starts sounds through the audio manager and records the loops in m_loops, so that a clip loops
 * once at a time and OnDisable can end what is left. Immediate and delayed requests meet in play,
 * which holds the check for duplicates.
 */
#include "game/actions/LWAudioCtrl.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "framework/audio/KDAudioManager.h"

namespace Game {

static Vanto::RegisterComponent<LWAudioCtrl> registerLWAudioCtrl("LWAudioCtrl");

void LWAudioCtrl::PlaySoundFSMAction(const std::shared_ptr<Vanto::AudioClip>& audioClip, float delayTime, bool loop) {
  // A delay of zero, a negative one or one up to 0.00001 plays within this call, without a
  // routine.
  if (double(delayTime) <= 0.00001) {
    play(audioClip, loop);
    return;
  }
  StartRoutine(delayPlaySound(audioClip, delayTime, loop));
}

// Takes the clip by value: the routine outlives the call that started it, and a reference could
// dangle after the wait.
Vanto::Routine LWAudioCtrl::delayPlaySound(std::shared_ptr<Vanto::AudioClip> audioClip, float delayTime, bool loop) {
  co_await Vanto::WaitSeconds{delayTime};
  play(audioClip, loop);
}

void LWAudioCtrl::PlaySound(const std::shared_ptr<Vanto::AudioClip>& audioClip) { play(audioClip, false); }

void LWAudioCtrl::PlayLoopSound(const std::shared_ptr<Vanto::AudioClip>& audioClip) { play(audioClip, true); }

void LWAudioCtrl::play(const std::shared_ptr<Vanto::AudioClip>& audioClip, bool loop) {
  if (loop && std::find(m_loops.begin(), m_loops.end(), audioClip) != m_loops.end()) return;
  Kordo::KDAudioManager::SP().PlaySound(audioClip, loop);
  if (loop) m_loops.push_back(audioClip);
}

void LWAudioCtrl::StopLoopSound(const std::shared_ptr<Vanto::AudioClip>& audioClip) {
  Kordo::KDAudioManager::SP().StopSound(audioClip);
  m_loops.erase(std::remove(m_loops.begin(), m_loops.end(), audioClip), m_loops.end());
}

void LWAudioCtrl::OnDisable() {
  if (!Kordo::KDAudioManager::HasSP()) {
    m_loops.clear();
    return;
  }
  // Stops the loops from the newest to the oldest.
  for (auto it = m_loops.rbegin(); it != m_loops.rend(); ++it) Kordo::KDAudioManager::SP().StopSound(*it);
  m_loops.clear();
}

}  // namespace Game
