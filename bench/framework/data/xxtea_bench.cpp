// XXTEA throughput of KDEncrypt against the plain reference routine, both with the same
// framing and the same compiler flags: RATIO = reference time / KDEncrypt time (>= 1: no slower).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "tests/support/XxteaReference.h"
#include "bench/support/BenchReport.h"
#include "framework/data/KDEncrypt.h"

namespace {

using Kordo::KDBytes;
using Kordo::KDEncrypt;

const KDBytes kKey = {'c', 'o', 'm', '.', 'k', 'o', 'r', 'd', 'o', '.', 'g', 'a', 'm', 'e'};
const long kSizes[] = {64, 4096, 1 << 20};

KDBytes Plain(std::size_t n) {
  KDBytes b(n);
  std::uint32_t x = 2463534242u;
  for (auto& c : b) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = std::uint8_t(x);
  }
  return b;
}

void BM_Encrypt_KD(benchmark::State& state) {
  const KDBytes plain = Plain(std::size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(KDEncrypt::Encrypt(plain, kKey));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
void BM_Encrypt_Ref(benchmark::State& state) {
  const KDBytes plain = Plain(std::size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(XxteaReference::Encrypt(plain, kKey));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
void BM_Decrypt_KD(benchmark::State& state) {
  const KDBytes cipher = KDEncrypt::Encrypt(Plain(std::size_t(state.range(0))), kKey);
  for (auto _ : state) benchmark::DoNotOptimize(KDEncrypt::Decrypt(cipher, kKey));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
void BM_Decrypt_Ref(benchmark::State& state) {
  const KDBytes cipher = XxteaReference::Encrypt(Plain(std::size_t(state.range(0))), kKey);
  for (auto _ : state) benchmark::DoNotOptimize(XxteaReference::Decrypt(cipher, kKey));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

// Repetitions with the median keep one noisy run from deciding a ratio.
#define XXTEA_CASE(fn) BENCHMARK(fn)->Arg(64)->Arg(4096)->Arg(1 << 20)->Repetitions(5)->ReportAggregatesOnly(true)
XXTEA_CASE(BM_Encrypt_KD);
XXTEA_CASE(BM_Encrypt_Ref);
XXTEA_CASE(BM_Decrypt_KD);
XXTEA_CASE(BM_Decrypt_Ref);

std::string SizeName(long n) { return n >= (1 << 20) ? "1MiB" : n >= 1024 ? std::to_string(n / 1024) + "KiB" : std::to_string(n) + "B"; }

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    // The console reporter leaves a colour reset at the start of the next line; begin a fresh one
    // so the first figure still starts its line.
    std::printf("\n");
    for (const char* op : {"Encrypt", "Decrypt"}) {
      for (long n : kSizes) {
        std::string suffix = "/";
        suffix += std::to_string(n);
        suffix += "/repeats:5";
        const double kd = r.Ns(std::string("BM_") + op + "_KD" + suffix);
        const double ref = r.Ns(std::string("BM_") + op + "_Ref" + suffix);
        const std::string name = std::string("xxtea_") + (op[0] == 'E' ? "encrypt" : "decrypt") + "_" + SizeName(n);
        BenchReport::Ratio(name + "_vs_reference", ref / kd, ">=", 1.0);
        BenchReport::Figure(name + "_throughput", double(n) / kd * 1e9 / (1 << 20), "MiB/s");
      }
    }
  });
}
