#include "engine/platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"

namespace Vanto {
namespace {

const bool decoderInstalled = [] {
  AudioClip::SetDecoder([](ResourceFile& file) {
    if (file.file.size() >= 4 && file.file.compare(file.file.size() - 4, 4, ".ogg") == 0)
      throw FormatError("OGG is not decoded in this build; use WAV");
    return DecodeSdlWav(file);
  });
  return true;
}();

class SdlAudioDevice final : public AudioDevice {
public:
  SdlAudioDevice(SDL_AudioDeviceID id, std::shared_ptr<AudioMixer> mixer, std::string driver)
      : id_(id), mixer_(std::move(mixer)), driver_(std::move(driver)) {}
  ~SdlAudioDevice() override {
    SDL_CloseAudioDevice(id_);  // returns once the callback has left the mixer
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::string Name() const override { return "SDL audio (" + driver_ + ")"; }

  static void Callback(void* user, Uint8* stream, int len) {
    auto* mixer = static_cast<AudioMixer*>(user);
    mixer->Mix(reinterpret_cast<float*>(stream), std::size_t(len) / (sizeof(float) * AudioMixer::kChannels));
  }
  SDL_AudioDeviceID Id() const { return id_; }

private:
  SDL_AudioDeviceID id_;
  std::shared_ptr<AudioMixer> mixer_;  // kept alive while the device can call it
  std::string driver_;
};

}  // namespace

namespace {

std::uint32_t Le32(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// Where the samples of a plain 8- or 16-bit PCM file in one or two channels are, the form of
// the game's sounds; nothing for any other form (SDL reads those).
struct PlainPcm {
  int channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::size_t offset = 0, count = 0;  // first sample byte, samples (whole frames)
};

// With `headOnly` the bytes are the file's head: the samples may run past them.
std::optional<PlainPcm> FindPlainPcm(const std::vector<std::uint8_t>& bytes, bool headOnly = false) {
  const std::size_t n = bytes.size();
  if (n < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) return std::nullopt;
  PlainPcm pcm;
  for (std::size_t at = 12; at + 8 <= n;) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::size_t size = Le32(chunk + 4), body = at + 8;
    if (size > n - body && !(headOnly && std::memcmp(chunk, "data", 4) == 0)) return std::nullopt;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || Le16(chunk + 8) != 1) return std::nullopt;  // not plain PCM
      pcm.channels = Le16(chunk + 10);
      pcm.rate = Le32(chunk + 12);
      pcm.bits = Le16(chunk + 22);
      if ((pcm.channels != 1 && pcm.channels != 2) || (pcm.bits != 8 && pcm.bits != 16) || pcm.rate == 0 || pcm.rate > 384000)
        return std::nullopt;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (pcm.channels == 0) return std::nullopt;
      const std::size_t frameBytes = std::size_t(pcm.channels) * std::size_t(pcm.bits / 8);
      pcm.offset = body;
      pcm.count = size / frameBytes * std::size_t(pcm.channels);
      return pcm;
    }
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return std::nullopt;
}

// Samples scale as SDL's conversion does: s16 / 32768, (u8 - 128) / 128.
void PcmToFloat(const std::uint8_t* in, std::size_t count, int bits, float* out) {
  if (bits == 16)
    for (std::size_t i = 0; i < count; ++i) out[i] = float(std::int16_t(Le16(in + i * 2))) * (1.0f / 32768.0f);
  else
    for (std::size_t i = 0; i < count; ++i) out[i] = float(int(in[i]) - 128) * (1.0f / 128.0f);
}

AudioClip::SampleBuffer PcmToFloat(const std::uint8_t* in, const PlainPcm& pcm) {
  AudioClip::SampleBuffer samples(pcm.count);
  PcmToFloat(in, pcm.count, pcm.bits, samples.data());
  return samples;
}

// A long track read and converted a piece at a time, so no copy of the whole file is made.
// `head` is what the loader found in the file's head; a file that no longer matches it
// throws.
AudioClip::SampleBuffer ReadPcmInPieces(const Platform::ContentReader& reader, const PlainPcm& head, const std::string& name) {
  const auto changed = [&] { return FormatError("\"" + name + "\" changed while it was read"); };
  auto start = reader(0, head.offset);
  if (!start) throw FormatError("\"" + name + "\" could no longer be read");
  auto now = FindPlainPcm(*start, true);
  if (!now || now->offset != head.offset || now->count != head.count || now->channels != head.channels || now->bits != head.bits ||
      now->rate != head.rate)
    throw changed();
  const std::size_t sampleBytes = std::size_t(head.bits / 8);
  const std::size_t piece = (std::size_t(64) << 10) / sampleBytes;  // samples per read
  AudioClip::SampleBuffer samples(head.count);
  for (std::size_t done = 0; done < head.count;) {
    const std::size_t want = std::min(piece, head.count - done);
    auto bytes = reader(head.offset + done * sampleBytes, want * sampleBytes);
    if (!bytes || bytes->size() < want * sampleBytes) throw changed();
    PcmToFloat(bytes->data(), want, head.bits, samples.data() + done);
    done += want;
  }
  return samples;
}

// Tracks longer than this many samples (about 12 s of mono at 22 kHz) are made on a worker.
constexpr std::size_t kDeferredSamples = std::size_t(1) << 18;

}  // namespace

std::shared_ptr<AudioClip> DecodeSdlWav(const std::vector<std::uint8_t>& bytes) {
  if (auto pcm = FindPlainPcm(bytes)) return std::make_shared<AudioClip>(PcmToFloat(bytes.data() + pcm->offset, *pcm), pcm->channels, int(pcm->rate));
  return DecodeWavWithSdl(bytes);
}

std::shared_ptr<AudioClip> DecodeSdlWav(ResourceFile& file) {
  if (file.partial && file.reader) {
    // A long plain PCM track is read whole by the worker that converts it.
    if (auto pcm = FindPlainPcm(file.bytes, true); pcm && pcm->count > kDeferredSamples) {
      return AudioClip::Deferred(pcm->channels, int(pcm->rate), pcm->count / std::size_t(pcm->channels),
                                 [reader = file.reader, head = *pcm, name = file.file] { return ReadPcmInPieces(reader, head, name); });
    }
    auto whole = file.reader(0, SIZE_MAX);
    if (!whole) throw FormatError("the file could no longer be read");
    file.bytes = std::move(*whole);
    file.partial = false;
  }
  return DecodeSdlWav(std::move(file.bytes));
}

std::shared_ptr<AudioClip> DecodeSdlWav(std::vector<std::uint8_t>&& bytes) {
  auto pcm = FindPlainPcm(bytes);
  if (!pcm || pcm->count <= kDeferredSamples) return DecodeSdlWav(static_cast<const std::vector<std::uint8_t>&>(bytes));
  auto owned = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
  return AudioClip::Deferred(pcm->channels, int(pcm->rate), pcm->count / std::size_t(pcm->channels),
                             [owned, p = *pcm] { return PcmToFloat(owned->data() + p.offset, p); });
}

std::shared_ptr<AudioClip> DecodeWavWithSdl(const std::vector<std::uint8_t>& bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) throw FormatError(std::string("cannot read the bytes: ") + SDL_GetError());
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) throw FormatError(std::string("not a WAV file SDL reads: ") + SDL_GetError());

  const int channels = spec.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, Uint8(channels), spec.freq) < 0) {
    SDL_FreeWAV(buffer);
    throw FormatError(std::string("cannot convert its sample format: ") + SDL_GetError());
  }
  std::vector<Uint8> work(std::size_t(length) * std::size_t(cvt.len_mult) + 16);
  std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = int(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) throw FormatError(std::string("cannot convert its samples: ") + SDL_GetError());
  const std::size_t bytesOut = cvt.needed ? std::size_t(cvt.len_cvt) : std::size_t(length);
  const std::size_t frames = bytesOut / (sizeof(float) * std::size_t(channels));
  AudioClip::SampleBuffer samples(frames * std::size_t(channels));
  std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
  return std::make_shared<AudioClip>(std::move(samples), channels, spec.freq);
}

bool OpenSdlAudioDevice(App& app) {
  auto* system = app.GetSystem<AudioSystem>();
  if (!system) {
    Debug::LogWarning("no audio device: the app has no audio system");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Debug::LogWarning(std::string("no audio device: ") + SDL_GetError());
    return false;
  }
  std::shared_ptr<AudioMixer> mixer = system->SharedMixer();
  SDL_AudioSpec want{};
  want.freq = AudioMixer::kDefaultRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioMixer::kChannels;
  want.samples = 1024;  // ~23 ms at 44.1 kHz: short enough for effects, long enough not to starve
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = mixer.get();
  SDL_AudioSpec have{};
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    Debug::LogWarning(std::string("no audio device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The callback is not running yet (devices open paused), so the rate can change safely.
  mixer->SampleRate(have.freq);
  const char* driver = SDL_GetCurrentAudioDriver();
  auto device = std::make_unique<SdlAudioDevice>(id, mixer, driver ? driver : "?");
  system->AttachDevice(std::move(device));
  SDL_PauseAudioDevice(id, 0);
  Debug::Log("audio: " + system->Device()->Name() + ", " + std::to_string(have.freq) + " Hz");
  return true;
}

void CloseSdlAudioDevice(App& app) {
  if (auto* system = app.GetSystem<AudioSystem>()) system->DetachDevice();
}

}  // namespace Vanto
