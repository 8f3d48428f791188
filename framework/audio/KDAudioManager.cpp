/*
 * Plays the game's music and sounds through AudioSource components that all sit on one root
 * object. Music is a single record whose source is reused when the file changes. Each sound gets
 * its own record in a linked list that the manager owns; looping ones are also entered by name in
 * m_soundDic, which only borrows them. Stopping a loop takes it out of the table, and Update later
 * unlinks and frees finished records, so it must be called regularly. ReplaceSP must have
 * installed a manager before SP or a KDAudioSource is used.
 */
#include "framework/audio/KDAudioManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Resources.h"

namespace Kordo {
namespace {

std::unique_ptr<KDAudioManager>& Slot() {
  static std::unique_ptr<KDAudioManager> slot;
  return slot;
}

Vanto::RegisterComponent<KDAudioSource> registerKDAudioSource("KDAudioSource");

// The manager's root, where every source lives.
Vanto::Stagebit* Root() {
  Vanto::Stagebit* root = KDAudioManager::SP().AudioRoot();
  if (!root) throw Vanto::NullReferenceError("The audio manager's root object is gone.");
  return root;
}

std::shared_ptr<Vanto::AudioClip> LoadClip(const std::string& file) {
  auto clip = Vanto::Resources::Load<Vanto::AudioClip>(file);
  if (!clip) Vanto::Debug::LogWarning("No sound \"" + file + "\" in the resources; nothing is played.");
  return clip;
}

}  // namespace

// KDBaseAudio ------------------------------------------------------------------------------------

Vanto::AudioSource* KDBaseAudio::SourceOnRoot(bool loop, bool autoStart) {
  // An existing source is kept, so ChangeBGMusic swaps the clip without adding a second component
  // to the root.
  Vanto::AudioSource* source = m_AudioSource.Get();
  if (!source) {
    source = Root()->AddComponent<Vanto::AudioSource>();
    m_AudioSource = source;
  }
  source->Loop(loop);
  source->PlayOnAwake(autoStart);
  return source;
}

void KDBaseAudio::Init(const std::string& file, bool loop, bool autoStart) {
  Vanto::AudioSource* source = SourceOnRoot(loop, autoStart);
  m_file = file;
  m_asset = LoadClip(file);
  source->Clip(m_asset);
  // Without a clip the name comes from the path, so the record has a name either way.
  m_name = m_asset ? m_asset->Name() : NameOfFile(file);
}

void KDBaseAudio::Init(std::shared_ptr<Vanto::AudioClip> clip, const std::string& file, bool loop, bool autoStart) {
  Vanto::AudioSource* source = SourceOnRoot(loop, autoStart);
  m_file = file;
  m_asset.reset();
  // The name is read before the clip is moved away below. m_asset stays empty here; it is set only
  // for clips loaded from a file.
  m_name = clip ? clip->Name() : std::string();
  source->Clip(std::move(clip));
}

std::string KDBaseAudio::NameOfFile(const std::string& file) {
  // Only the folders are cut off, not an extension: sounds/ui/click gives click, and a path
  // without a slash is returned whole.
  auto slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

std::unique_ptr<KDBaseAudio> KDBaseAudio::CreateBGMusic(const std::string& file) {
  auto r = std::make_unique<KDBaseAudio>();
  r->Init(file, true, false);
  return r;
}

void KDBaseAudio::ChangeBGMusic(KDBaseAudio& sound, const std::string& file) { sound.Init(file, true, false); }

std::unique_ptr<KDBaseAudio> KDBaseAudio::CreateBGSound(const std::string& file, bool loop, bool autoStart) {
  auto r = std::make_unique<KDBaseAudio>();
  r->Init(file, loop, autoStart);
  return r;
}

std::unique_ptr<KDBaseAudio> KDBaseAudio::CreateBGSound(std::shared_ptr<Vanto::AudioClip> clip, const std::string& file,
                                                        bool loop, bool autoStart) {
  auto r = std::make_unique<KDBaseAudio>();
  r->Init(std::move(clip), file, loop, autoStart);
  return r;
}

void KDBaseAudio::Play() {
  if (auto* s = m_AudioSource.Get()) s->Play();
}

void KDBaseAudio::Stop() {
  if (auto* s = m_AudioSource.Get()) s->Stop();
}

void KDBaseAudio::Destroy() {
  if (auto* s = m_AudioSource.Get()) Vanto::Object::Destroy(s);
  m_AudioSource = nullptr;
  // The links are cleared too, so a listed record must be unlinked, and its Next read, before
  // Destroy is called.
  Next = Prev = nullptr;
  m_asset.reset();
}

bool KDBaseAudio::Loop() const {
  auto* s = m_AudioSource.Get();
  return s && s->Loop();
}

bool KDBaseAudio::IsDelete() const {
  auto* s = m_AudioSource.Get();
  if (!s) return true;
  // A looping sound is finished when it is flagged or no longer plays; for a one-shot sound the
  // flag is ignored and the end of playback decides.
  return (s->Loop() && m_isDelete) || !s->IsPlaying();
}

float KDBaseAudio::Volume() const {
  auto* s = m_AudioSource.Get();
  return s ? s->Volume() : 0.0f;
}

void KDBaseAudio::Volume(float volume) {
  if (auto* s = m_AudioSource.Get()) s->Volume(volume);
}

// KDAudioManager ---------------------------------------------------------------------------------

KDAudioManager& KDAudioManager::SP() {
  auto& slot = Slot();
  if (!slot) throw Vanto::NullReferenceError("KDAudioManager.SP is used before the director created it.");
  return *slot;
}

bool KDAudioManager::HasSP() { return Slot() != nullptr; }

void KDAudioManager::ReplaceSP(std::unique_ptr<KDAudioManager> manager) { Slot() = std::move(manager); }

KDAudioManager::KDAudioManager(Vanto::Stagebit* audioRoot) : m_audioRoot(audioRoot) { m_soundDic.reserve(16); }

KDAudioManager::~KDAudioManager() {
  for (KDBaseAudio* r = m_lists; r;) {
    KDBaseAudio* next = r->Next;
    delete r;
    r = next;
  }
}

std::string KDAudioManager::NameOfPath(const std::string& file) { return KDBaseAudio::NameOfFile(file); }

void KDAudioManager::PlayMusic(const std::string& file) {
  if (file.empty()) return;
  if (m_music && m_music->m_file == file) return;  // keeps playing at its volume
  if (m_music) KDBaseAudio::ChangeBGMusic(*m_music, file);
  else m_music = KDBaseAudio::CreateBGMusic(file);
  // The setting is a percentage: 70 gives the source a volume of 0.7.
  m_music->Volume(float(m_musicVolume) * 0.01f);
  m_music->Play();
}

void KDAudioManager::StopMusic(const std::string& file) {
  if (file.empty()) return;
  if (m_music && m_music->m_file == file) m_music->Stop();
}

void KDAudioManager::StartSound(std::unique_ptr<KDBaseAudio> record) {
  // From here the list owns the record; Update or the manager's destructor deletes it.
  KDBaseAudio* r = record.release();
  r->Play();
  r->Volume(float(m_soundVolume) * 0.01f);
  r->Next = m_lists;
  r->Prev = nullptr;
  if (m_lists) m_lists->Prev = r;
  m_lists = r;
}

void KDAudioManager::PlaySound(const std::string& file, bool loop) {
  if (file.empty()) return;
  if (loop) {
    std::string name = NameOfPath(file);
    if (m_soundDic.count(name)) return;
    auto record = KDBaseAudio::CreateBGSound(file, true, false);
    if (!record->m_asset) {  // missing from the resources: already warned
      // Init has already put an AudioSource on the root, so it is removed before the record is
      // dropped.
      record->Destroy();
      return;
    }
    // The pointer is stored before the move below empties record. Loops are started even at volume
    // 0, so that SoundVolume can make them heard later.
    m_soundDic[record->m_name] = record.get();
    StartSound(std::move(record));
    return;
  }
  // SoundVolume does not reach one-shot sounds, so one started at 0 would stay silent to its end;
  // none is made.
  if (m_soundVolume == 0) return;
  auto record = KDBaseAudio::CreateBGSound(file, false, false);
  if (!record->m_asset) {
    record->Destroy();
    return;
  }
  StartSound(std::move(record));
}

void KDAudioManager::PlaySound(const std::shared_ptr<Vanto::AudioClip>& clip, bool loop) {
  if (!clip) return;
  if (loop) {
    // Loops are unique by name, so a clip whose name is already in the table, even through a file,
    // is not started again.
    if (m_soundDic.count(clip->Name())) return;
    auto record = KDBaseAudio::CreateBGSound(clip, "", true, false);
    m_soundDic[record->m_name] = record.get();
    StartSound(std::move(record));
    return;
  }
  if (m_soundVolume == 0) return;
  StartSound(KDBaseAudio::CreateBGSound(clip, "", false, false));
}

void KDAudioManager::StopLoop(const std::string& name) {
  auto it = m_soundDic.find(name);
  if (it == m_soundDic.end()) return;
  it->second->Stop();
  // The record stays in the list for Update to free. Erasing the name now lets the same sound
  // start again before that happens.
  it->second->IsDelete(true);
  m_soundDic.erase(it);
}

void KDAudioManager::StopSound(const std::string& file) { StopLoop(NameOfPath(file)); }

void KDAudioManager::StopSound(const std::shared_ptr<Vanto::AudioClip>& clip) {
  if (clip) StopLoop(clip->Name());
}

void KDAudioManager::StopAllSound() {
  for (auto& [name, r] : m_soundDic) {
    r->Stop();
    r->IsDelete(true);
  }
  m_soundDic.clear();
}

void KDAudioManager::MusicVolume(int value) {
  if (value == m_musicVolume) return;
  m_musicVolume = value;
  if (m_music) m_music->Volume(float(value) * 0.01f);
}

void KDAudioManager::SoundVolume(int value) {
  if (value == m_soundVolume) return;
  m_soundVolume = value;
  // Only the loops in the table follow the new volume; a one-shot sound keeps the one it started
  // with.
  for (auto& [name, r] : m_soundDic) r->Volume(float(value) * 0.01f);
}

void KDAudioManager::Update() {
  for (KDBaseAudio* r = m_lists; r;) {
    KDBaseAudio* next = r->Next;  // step on before the record goes
    if (r->IsDelete()) {
      if (r->Prev) r->Prev->Next = r->Next;
      else m_lists = r->Next;
      if (r->Next) r->Next->Prev = r->Prev;
      // A loop that ended on its own (its source gone) may still be in the table.
      auto it = m_soundDic.find(r->m_name);
      // The name may already belong to a newer loop, started after StopLoop and before this
      // Update. Comparing the pointers keeps that entry.
      if (it != m_soundDic.end() && it->second == r) m_soundDic.erase(it);
      r->Stop();
      r->Destroy();
      delete r;
    }
    r = next;
  }
}

// KDAudioSource ----------------------------------------------------------------------------------

KDAudioSource::KDAudioSource() {
  RegisterMessage("Play", &KDAudioSource::Play);
  RegisterMessage("Stop", &KDAudioSource::Stop);
}

void KDAudioSource::Play() { KDAudioManager::SP().PlaySound(m_AudioClip.Shared(), m_Loop); }

void KDAudioSource::Stop() {
  // A one-shot sound is not in the table, so there is nothing to look up and it plays to its end.
  if (m_Loop) KDAudioManager::SP().StopSound(m_AudioClip.Shared());
}

void KDAudioSource::Fields(Vanto::FieldVisitor& v) {
  v("m_AudioClip", m_AudioClip);
  v("m_Loop", m_Loop);
}

}  // namespace Kordo
