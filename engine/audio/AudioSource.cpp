/*
 * Plays one clip at a time through the mixer that Play fetched from the running app. Play keeps a
 * weak pointer to that mixer and the voice it got back; later calls lock the pointer and pass the
 * voice, and do nothing once the mixer is gone. Loop and volume are also kept here, so a setting
 * made while silent goes to the next Play.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"

namespace Vanto {
namespace {
const RegisterComponent<AudioSource> reg("AudioSource");
}  // namespace

void AudioSource::Fields(FieldVisitor& v) {
  // The clip is kept by its path; a clip made in code has none and is left as it is.
  const std::string before = clip_ ? clip_->Path() : std::string();
  AssetRef<AudioClip> ref = before.empty() ? AssetRef<AudioClip>() : AssetRef<AudioClip>(before);
  bool loop = loop_;
  float volume = volume_;
  v("m_Clip", ref);
  v("m_Loop", loop);
  v("m_Volume", volume);
  v("m_PlayOnAwake", playOnAwake_);
  if (!v.Reading()) return;
  // The clip is set just when the path differs, because Clip stops the sound. Loop and volume go
  // through their setters, so a playing voice follows and the volume is clamped.
  if (ref.Path() != before) Clip(ref.Shared());
  Loop(loop);
  Volume(volume);
}

void AudioSource::Clip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::Loop(bool loop) {
  loop_ = loop;
  if (auto m = mixer_.lock()) m->Loop(voice_, loop);
}

void AudioSource::Volume(float volume) {
  volume_ = AudioMixer::ClampVolume(volume);
  if (auto m = mixer_.lock()) m->Volume(voice_, volume_);
}

void AudioSource::Play() {
  // Stopping comes before the checks, so a Play that is then refused still ends the earlier sound.
  Stop();
  if (!clip_) return;
  if (GetStagebit() && !IsActiveAndEnabled()) {
    Debug::LogWarning("AudioSource on '" + GetStagebit()->Name() + "' cannot play while it is inactive or disabled");
    return;
  }
  AudioSystem* system = AudioSystem::Current();
  if (!system) return;
  mixer_ = system->SharedMixer();
  voice_ = system->Mixer().Play(clip_, volume_, loop_);
}

void AudioSource::Stop() {
  if (auto m = mixer_.lock()) m->Stop(voice_);
  voice_ = {};
}

bool AudioSource::IsPlaying() const {
  auto m = mixer_.lock();
  return m && m->IsPlaying(voice_);
}

double AudioSource::Time() const {
  auto m = mixer_.lock();
  return m ? m->Time(voice_) : 0.0;
}

void AudioSource::OnEnable() {
  if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace Vanto
