/*
 * Keeps voices in reusable slots and adds the active ones into a stereo block on demand. Play
 * fills a slot and lists it in active_; Mix walks that list, gathers voices at the output rate
 * with steady gain into batches, sends the rest through MixVoice, then drops the voices that ended
 * and clamps the sum. For a voice already heard, Stop and Volume only set up a gain ramp, which
 * later Mix calls carry out. Find, Release, DropInactive and MixVoice expect the caller to hold
 * the mutex.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Errors.h"

namespace Vanto {
namespace {

// One whole frame in 32.32 fixed point: the high half is the frame index, the low half the
// fraction, which kFracScale brings to 0..1. Position 2.25 is 2 * kOne + kOne / 4.
constexpr std::uint64_t kOne = std::uint64_t(1) << 32;
constexpr float kFracScale = 1.0f / 4294967296.0f;

// The frame after i for interpolation: wraps for a loop, holds the last frame otherwise.
inline std::uint64_t NextFrame(std::uint64_t i, std::uint64_t frames, bool loop) {
  // Needs frames > 0. In a clip of 4 frames, frame 3 is followed by 0 in a loop and by 3 itself
  // otherwise.
  if (i + 1 < frames) return i + 1;
  return loop ? 0 : frames - 1;
}

// Same rate, constant gain: the path nearly every voice takes; plain loops the compiler
// vectorises.
template <int C>
void MixDirect(const float* src, float* out, std::size_t n, float g) {
  if constexpr (C == 2) {
    for (std::size_t k = 0; k < 2 * n; ++k) out[k] += src[k] * g;
  } else {
    for (std::size_t k = 0; k < n; ++k) {
      float s = src[k] * g;
      out[2 * k] += s;
      out[2 * k + 1] += s;
    }
  }
}

// Resampling with both neighbours inside the clip, constant gain.
template <int C>
std::uint64_t MixInterpolated(const float* d, float* out, std::size_t n, std::uint64_t pos, std::uint64_t step,
                              float g) {
  // The caller must bound n so that frame i + 1 exists at every step; nothing is checked here.
  for (std::size_t k = 0; k < n; ++k, pos += step) {
    std::uint64_t i = pos >> 32;
    float f = float(std::uint32_t(pos)) * kFracScale;
    const float* a = d + i * C;
    const float* b = a + C;
    float l = a[0] + (b[0] - a[0]) * f;
    float r = C == 2 ? a[C - 1] + (b[C - 1] - a[C - 1]) * f : l;
    out[2 * k] += l * g;
    out[2 * k + 1] += r * g;
  }
  return pos;
}

// Any case: frame by frame with a moving gain and neighbours checked against the clip's end.
// Used for volume ramps and the last frame before the end.
std::uint64_t MixGeneral(const float* d, int channels, std::uint64_t frames, bool loop, float* out, std::size_t n,
                         std::uint64_t pos, std::uint64_t step, float& gain, float gainStep) {
  for (std::size_t k = 0; k < n; ++k, pos += step) {
    std::uint64_t i = pos >> 32;
    std::uint64_t j = NextFrame(i, frames, loop);
    float f = float(std::uint32_t(pos)) * kFracScale;
    const float* a = d + i * std::uint64_t(channels);
    const float* b = d + j * std::uint64_t(channels);
    float l = a[0] + (b[0] - a[0]) * f;
    float r = channels == 2 ? a[1] + (b[1] - a[1]) * f : l;
    out[2 * k] += l * gain;
    out[2 * k + 1] += r * gain;
    gain += gainStep;
  }
  return pos;
}

// Up to four voices of the same channel count summed in one pass over the output.
struct Batch {
  static constexpr int kSize = 4;
  const float* src[kSize];
  float gain[kSize];
  int count = 0;

  // The voices are added up in s first, so each output sample is updated once however many voices
  // the batch holds.
  template <int C, int N>
  void Sum(float* out, std::size_t n) const {
    for (std::size_t k = 0; k < n * C; ++k) {
      float s = 0;
      for (int i = 0; i < N; ++i) s += src[i][k] * gain[i];
      if constexpr (C == 2) {
        out[k] += s;
      } else {
        out[2 * k] += s;
        out[2 * k + 1] += s;
      }
    }
  }
  template <int C>
  void SumAll(float* out, std::size_t n) const {
    switch (count) {
      case 1: Sum<C, 1>(out, n); break;
      case 2: Sum<C, 2>(out, n); break;
      case 3: Sum<C, 3>(out, n); break;
      case 4: Sum<C, 4>(out, n); break;
      default: break;
    }
  }
  // Empties the batch for reuse. With a count of 0 nothing is summed, so Mix can flush both
  // batches at its end without asking.
  void Flush(float* out, std::size_t n, int channels) {
    if (channels == 2) SumAll<2>(out, n);
    else SumAll<1>(out, n);
    count = 0;
  }
};

}  // namespace

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(kDefaultRate) { SampleRate(sampleRate); }

int AudioMixer::SampleRate() const {
  std::lock_guard lock(mutex_);
  return sampleRate_;
}

void AudioMixer::SampleRate(int rate) {
  if (rate <= 0) throw ArgumentError("the mixer needs a positive sample rate, not " + std::to_string(rate));
  std::lock_guard lock(mutex_);
  sampleRate_ = rate;
}

float AudioMixer::ClampVolume(float volume) {
  if (!(volume > 0)) return 0;  // also NaN
  return volume < 1 ? volume : 1;
}

AudioMixer::Voice* AudioMixer::Find(AudioVoice voice) {
  if (voice.index == 0 || voice.index > voices_.size()) return nullptr;
  Voice& v = voices_[voice.index - 1];
  // Play raises the generation on every reuse, so a handle to the slot's earlier clip gives null.
  // The pointer holds only until voices_ grows.
  return v.generation == voice.generation ? &v : nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(AudioVoice voice) const {
  return const_cast<AudioMixer*>(this)->Find(voice);
}

AudioVoice AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
  std::lock_guard lock(mutex_);
  // Takes the first free slot. A voice still fading keeps its own, or its tail would be cut off.
  std::size_t slot = 0;
  while (slot < voices_.size() && (voices_[slot].playing || voices_[slot].releasing)) ++slot;
  if (slot == voices_.size()) {
    voices_.emplace_back();
    active_.reserve(voices_.size());
  }
  Voice& v = voices_[slot];
  ++v.generation;
  v.clip = std::move(clip);  // the clip released here was kept alive since its voice finished
  v.pos = 0;
  v.volume = v.gain = ClampVolume(volume);
  v.rampStep = 0;
  v.rampLeft = 0;
  v.loop = loop;
  v.sounded = false;
  v.releasing = false;
  // An empty clip never enters active_, so MixVoice can count on an end position above zero.
  v.playing = v.clip && v.clip->Frames() > 0;
  if (v.playing) active_.push_back(std::uint32_t(slot));
  return {std::uint32_t(slot + 1), v.generation};
}

// A voice already heard stays active until its fade is over. The fade starts from the gain applied
// now, even halfway through a ramp: 0.5 falls by 0.5 / 256 per frame.
void AudioMixer::Release(Voice& v) {
  v.playing = false;
  if (!v.sounded) return;  // never heard: nothing to fade
  v.releasing = true;
  v.volume = 0;
  v.rampLeft = kRampFrames;
  v.rampStep = -v.gain / float(kRampFrames);
}

// Erasing only shrinks the list and keeps its order, so Mix can call this without allocating.
void AudioMixer::DropInactive() {
  active_.erase(std::remove_if(active_.begin(), active_.end(),
                               [&](std::uint32_t s) { return !voices_[s].playing && !voices_[s].releasing; }),
                active_.end());
}

void AudioMixer::Stop(AudioVoice voice) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(voice);
  if (!v || !v->playing) return;
  Release(*v);
  if (!v->releasing) DropInactive();  // its slot may be reused at once
}

void AudioMixer::StopAll() {
  std::lock_guard lock(mutex_);
  for (std::uint32_t slot : active_)
    if (voices_[slot].playing) Release(voices_[slot]);
  DropInactive();
}

bool AudioMixer::IsPlaying(AudioVoice voice) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(voice);
  return v && v->playing;
}

void AudioMixer::Volume(AudioVoice voice, float volume) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(voice);
  // A fade-out must reach zero, so a new volume may not redirect it.
  if (!v || v->releasing) return;
  volume = ClampVolume(volume);
  v->volume = volume;
  if (!v->playing || !v->sounded) {
    v->gain = volume;
    v->rampLeft = 0;
    return;
  }
  v->rampLeft = kRampFrames;
  // Starting from the present gain avoids a jump when the volume changes again in mid-ramp. From
  // 0.2 to 1.0 is 256 steps of 0.003125.
  v->rampStep = (volume - v->gain) / float(kRampFrames);
}

void AudioMixer::Loop(AudioVoice voice, bool loop) {
  std::lock_guard lock(mutex_);
  // Clearing the flag lets a looping voice play out to its clip's end; setting it does not revive
  // a finished one.
  if (Voice* v = Find(voice)) v->loop = loop;
}

double AudioMixer::Time(AudioVoice voice) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(voice);
  if (!v || !v->playing) return 0;
  // Positions count the clip's own frames, so its rate applies and not the mixer's: frame 11025 at
  // 22050 Hz is 0.5 s.
  return double(v->pos) / double(kOne) / double(v->clip->SampleRate());
}

std::size_t AudioMixer::PlayingCount() const {
  std::lock_guard lock(mutex_);
  return std::size_t(std::count_if(active_.begin(), active_.end(), [&](std::uint32_t s) { return voices_[s].playing; }));
}

std::uint64_t AudioMixer::MixedFrames() const {
  std::lock_guard lock(mutex_);
  return mixedFrames_;
}

// Works in stretches that stop at the clip's end, where a loop wraps. Within a stretch the ramp is
// mixed first, then the rest at constant gain.
void AudioMixer::MixVoice(Voice& v, float* out, std::size_t n, std::uint64_t step) {
  const AudioClip& clip = *v.clip;
  const float* d = clip.Data();
  const int channels = clip.Channels();
  const std::uint64_t frames = clip.Frames();
  const std::uint64_t endPos = frames << 32;
  v.sounded = true;
  if (v.releasing) n = std::min(n, v.rampLeft);  // a fading voice ends with its ramp
  while (n > 0) {
    // Frames until the clip runs out; the last one that starts before the end is included.
    std::uint64_t untilEnd = (endPos - v.pos + step - 1) / step;
    // untilEnd is rounded up: 4 frames left at a step of 1.5 give 3 outputs, at 0, 1.5 and 3.
    std::size_t k = std::size_t(std::min<std::uint64_t>(n, untilEnd));
    std::size_t done = 0;
    if (v.rampLeft > 0) {
      std::size_t r = std::min(k, v.rampLeft);
      v.pos = MixGeneral(d, channels, frames, v.loop, out, r, v.pos, step, v.gain, v.rampStep);
      v.rampLeft -= r;
      // Takes the exact target, dropping the rounding error of the many small additions.
      if (v.rampLeft == 0) v.gain = v.volume;
      done = r;
    }
    if (done < k) {
      std::size_t rest = k - done;
      float* o = out + 2 * done;
      if (step == kOne && std::uint32_t(v.pos) == 0) {
        const float* src = d + (v.pos >> 32) * std::uint64_t(channels);
        if (channels == 2) MixDirect<2>(src, o, rest, v.gain);
        else MixDirect<1>(src, o, rest, v.gain);
        v.pos += std::uint64_t(rest) << 32;
      } else {
        // Frames whose right neighbour is still inside the clip take the fast path.
        const std::uint64_t lastSafe = (frames - 1) << 32;
        std::size_t safe = 0;
        // With 4 frames and a step of 1.5, lastSafe is 3: positions 0 and 1.5 are safe, and 3 goes
        // to MixGeneral.
        if (v.pos < lastSafe) safe = std::size_t(std::min<std::uint64_t>(rest, (lastSafe - v.pos + step - 1) / step));
        if (safe > 0) {
          v.pos = channels == 2 ? MixInterpolated<2>(d, o, safe, v.pos, step, v.gain)
                                : MixInterpolated<1>(d, o, safe, v.pos, step, v.gain);
        }
        if (safe < rest) v.pos = MixGeneral(d, channels, frames, v.loop, o + 2 * safe, rest - safe, v.pos, step, v.gain, 0);
      }
    }
    out += 2 * k;
    n -= k;
    if (v.pos >= endPos) {
      if (!v.loop) {
        v.playing = v.releasing = false;
        return;
      }
      // Keeps the overshoot so that the loop stays in time: with 4 frames, 4.5 goes on at 0.5.
      v.pos %= endPos;
    }
  }
  if (v.releasing && v.rampLeft == 0) v.releasing = false;
}

void AudioMixer::Mix(float* out, std::size_t frames) {
  // Comes before the early return, so a mixer with no voices gives silence.
  std::fill(out, out + 2 * frames, 0.0f);
  std::lock_guard lock(mutex_);
  mixedFrames_ += frames;
  if (active_.empty()) return;
  // Voices that simply play on through the whole block at the output rate are summed four at a
  // time, so the output is read and written once per four voices; the others go one by one.
  Batch stereo{}, mono{};
  for (std::uint32_t slot : active_) {
    Voice& v = voices_[slot];
    const AudioClip& clip = *v.clip;
    if (!clip.Ready()) continue;  // a deferred clip starts once its samples are in
    // Clip frames per output frame: 22050 Hz into 44100 gives half of kOne. It is at least 1
    // because MixVoice divides by it.
    std::uint64_t step = std::max<std::uint64_t>((std::uint64_t(clip.SampleRate()) << 32) / std::uint64_t(sampleRate_), 1);
    const std::uint64_t at = v.pos >> 32;
    // From frame 800 of 1000, a block of 200 just fits, while one of 256 goes to MixVoice.
    if (step == kOne && std::uint32_t(v.pos) == 0 && v.rampLeft == 0 && !v.releasing && at + frames <= clip.Frames()) {
      Batch& b = clip.Channels() == 2 ? stereo : mono;
      // The pointer is read only at the flush. It stays valid even if the voice ends below, since
      // the voice holds on to its clip.
      b.src[b.count] = clip.Data() + at * std::uint64_t(clip.Channels());
      b.gain[b.count] = v.gain;
      if (++b.count == Batch::kSize) b.Flush(out, frames, clip.Channels());
      v.sounded = true;
      v.pos += std::uint64_t(frames) << 32;
      if (at + frames == clip.Frames()) {
        if (v.loop) v.pos = 0;
        else v.playing = false;
      }
    } else {
      MixVoice(v, out, frames, step);
    }
  }
  stereo.Flush(out, frames, 2);
  mono.Flush(out, frames, 1);
  DropInactive();
  // Clamped once, after all voices are in: 0.8 + 0.7 - 0.6 gives 0.9, but clamping after the
  // second voice would give 0.4.
  for (std::size_t k = 0; k < 2 * frames; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

}  // namespace Vanto
