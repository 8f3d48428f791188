// Cost of mixing 1,024 stereo output frames with 16 playing voices, against a plain summation
// of the same 16 clip buffers into one output buffer (what mixing costs at the least: every
// sample read once and added). The mixer's extra work is its lock, volumes, positions, loop
// ends and the final clamp.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/BenchReport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace {

constexpr std::size_t kVoices = 16;
constexpr std::size_t kBlock = 1024;

std::vector<std::shared_ptr<Vanto::AudioClip>> MakeClips(int channels, int rate) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(-0.05f, 0.05f);
  std::vector<std::shared_ptr<Vanto::AudioClip>> clips;
  for (std::size_t v = 0; v < kVoices; ++v) {
    // Short loops of different lengths: the voices reach their loop ends at different times,
    // and all 16 clips fit in a core's cache, so both sides measure work, not memory stalls.
    std::vector<float> s(std::size_t(channels) * (std::size_t(rate) / 16 + 97 * v));
    for (float& x : s) x = dist(rng);
    clips.push_back(std::make_shared<Vanto::AudioClip>(std::move(s), channels, rate));
  }
  return clips;
}

void MixVoices(benchmark::State& state, int channels, int rate) {
  auto clips = MakeClips(channels, rate);
  Vanto::AudioMixer mixer(44100);
  for (auto& c : clips) mixer.Play(c, 0.8f, true);
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    mixer.Mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void BM_Mix16Stereo(benchmark::State& state) { MixVoices(state, 2, 44100); }
void BM_Mix16MonoResampled(benchmark::State& state) { MixVoices(state, 1, 22050); }

void BM_PlainSum16Stereo(benchmark::State& state) {
  auto clips = MakeClips(2, 44100);
  std::vector<std::size_t> pos(kVoices, 0);
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0.0f);
    for (std::size_t v = 0; v < kVoices; ++v) {
      const auto& s = clips[v]->Samples();
      if (pos[v] + 2 * kBlock > s.size()) pos[v] = 0;
      const float* src = s.data() + pos[v];
      for (std::size_t k = 0; k < 2 * kBlock; ++k) out[k] += src[k];
      pos[v] += 2 * kBlock;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Mix16Stereo)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Mix16MonoResampled)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainSum16Stereo)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // The repetitions of the three cases run interleaved, so a change of machine load during the
  // run falls on both sides of the ratio alike.
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    // The report's table is coloured whatever --benchmark_color says and leaves its colour
    // reset at the start of the next line; end that line so the report lines start theirs.
    std::printf("\n");
    const double mix = r.Ns("BM_Mix16Stereo/repeats:9");
    const double plain = r.Ns("BM_PlainSum16Stereo/repeats:9");
    BenchReport::Ratio("audio_mix16_vs_plain_sum", mix / plain, "<=", 2);
    BenchReport::Figure("audio_mix16_ns_per_1024_frames", mix, "ns");
    BenchReport::Figure("audio_mix16_resampled_ns_per_1024_frames", r.Ns("BM_Mix16MonoResampled/repeats:9"), "ns");
    BenchReport::Figure("audio_plain_sum16_ns_per_1024_frames", plain, "ns");
    // Share of one core that mixing 16 voices takes in real time at 44.1 kHz.
    BenchReport::Figure("audio_mix16_core_share", mix / (1e9 * double(kBlock) / 44100.0) * 100, "%");
  });
}
