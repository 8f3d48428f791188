// A component that plays one clip on the app's mixer: clip, loop, volume 0..1 and whether it
// starts by itself when it becomes active (off by default). Play restarts the clip from its
// beginning; a disabled or destroyed source falls silent. IsPlaying turns false in the frame
// in which the mixer used up the clip (never for a loop until it is stopped).
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace Vanto {

class AudioSource : public Component {
public:
  // Content fields: "m_Clip" (a sound path), "m_Loop", "m_Volume", "m_PlayOnAwake".
  void Fields(FieldVisitor& v) override;

  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  // A new clip stops the one that is playing.
  void Clip(std::shared_ptr<AudioClip> clip);
  bool Loop() const { return loop_; }
  void Loop(bool loop);
  float Volume() const { return volume_; }
  // Clamped to 0..1; applies to the sound that is playing too.
  void Volume(float volume);
  bool PlayOnAwake() const { return playOnAwake_; }
  void PlayOnAwake(bool on) { playOnAwake_ = on; }

  // Starts the clip from its beginning. Without a clip nothing plays; on a source that is not
  // active and enabled it logs a warning and nothing plays.
  void Play();
  void Stop();
  bool IsPlaying() const;
  // Seconds into the clip that is playing.
  double Time() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  // The mixer is held weakly: a source that outlives its app (tear-down order) only goes quiet.
  std::weak_ptr<AudioMixer> mixer_;
  AudioVoice voice_{};
  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  bool playOnAwake_ = false;
};

}  // namespace Vanto
