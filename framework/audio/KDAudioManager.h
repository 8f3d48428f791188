// The game's music and sounds: one music track, any number of one-shot and looping sounds
// (a loop is known by name and never plays twice), two volumes on a 0-100 scale. Every source
// is a component on the director's persistent root object, so sounds outlive scene loads.
// Started sounds are kept in a doubly linked list, newest first, that the per-frame update
// walks to remove what has finished or was stopped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Stagebit.h"

namespace Kordo {

class KDAudioManager;

// One playing clip.
class KDBaseAudio {
public:
  KDBaseAudio* Next = nullptr;
  KDBaseAudio* Prev = nullptr;
  Vanto::Ref<Vanto::AudioSource> m_AudioSource;
  std::shared_ptr<Vanto::AudioClip> m_asset;  // loaded by path; none for sounds started with a clip
  std::string m_file;                         // resource path; empty for sounds started with a clip
  std::string m_name;                         // the clip's name
  bool m_isDelete = false;                    // stopped by a stop call

  static std::unique_ptr<KDBaseAudio> CreateBGMusic(const std::string& file);
  static void ChangeBGMusic(KDBaseAudio& sound, const std::string& file);
  static std::unique_ptr<KDBaseAudio> CreateBGSound(const std::string& file, bool loop, bool autoStart);
  static std::unique_ptr<KDBaseAudio> CreateBGSound(std::shared_ptr<Vanto::AudioClip> clip, const std::string& file,
                                                    bool loop, bool autoStart);

  void Init(const std::string& file, bool loop, bool autoStart);
  void Init(std::shared_ptr<Vanto::AudioClip> clip, const std::string& file, bool loop, bool autoStart);
  void Play();
  void Stop();
  // Destroys the source component and clears the record's links, source and clip.
  void Destroy();

  // Finished: a loop marked deleted, or a source that is not playing.
  bool IsDelete() const;
  void IsDelete(bool on) { m_isDelete = on; }
  float Volume() const;
  void Volume(float volume);
  const std::string& File() const { return m_file; }
  const std::string& Name() const { return m_name; }
  bool Loop() const;
  // The part of a resource path after its last "/".
  static std::string NameOfFile(const std::string& file);

private:
  Vanto::AudioSource* SourceOnRoot(bool loop, bool autoStart);
};

class KDAudioManager {
public:
  // The manager behind SP; throws NullReferenceError before the director created it.
  static KDAudioManager& SP();
  static bool HasSP();
  static void ReplaceSP(std::unique_ptr<KDAudioManager> manager);

  explicit KDAudioManager(Vanto::Stagebit* audioRoot);
  ~KDAudioManager();
  KDAudioManager(const KDAudioManager&) = delete;
  KDAudioManager& operator=(const KDAudioManager&) = delete;

  void PlayMusic(const std::string& file);
  void StopMusic(const std::string& file);
  void PlaySound(const std::string& file, bool loop = false);
  void PlaySound(const std::shared_ptr<Vanto::AudioClip>& clip, bool loop = false);
  void StopSound(const std::string& file);
  void StopSound(const std::shared_ptr<Vanto::AudioClip>& clip);
  void StopAllSound();

  int MusicVolume() const { return m_musicVolume; }
  void MusicVolume(int value);
  int SoundVolume() const { return m_soundVolume; }
  void SoundVolume(int value);

  // The per-frame clean-up, called by the director after the bus and the scheduler.
  void Update();

  Vanto::Stagebit* AudioRoot() const { return m_audioRoot.Get(); }

  // For tests and tools: the music record, the looping sounds and the list of started sounds.
  const KDBaseAudio* Music() const { return m_music.get(); }
  const std::unordered_map<std::string, KDBaseAudio*>& Loops() const { return m_soundDic; }
  const KDBaseAudio* Head() const { return m_lists; }

private:
  void StartSound(std::unique_ptr<KDBaseAudio> record);
  void StopLoop(const std::string& name);
  static std::string NameOfPath(const std::string& file);

  std::unique_ptr<KDBaseAudio> m_music;
  std::unordered_map<std::string, KDBaseAudio*> m_soundDic;  // looping sounds by name
  Vanto::Ref<Vanto::Stagebit> m_audioRoot;
  int m_musicVolume = 100;
  int m_soundVolume = 100;
  KDBaseAudio* m_lists = nullptr;  // owns the records it links
};

// A clip set in content, played on demand through the manager.
class KDAudioSource : public Vanto::Component {
public:
  KDAudioSource();
  Vanto::AssetRef<Vanto::AudioClip> m_AudioClip;
  bool m_Loop = false;

  void Play();
  void Stop();
  void Fields(Vanto::FieldVisitor& v) override;
};

}  // namespace Kordo
