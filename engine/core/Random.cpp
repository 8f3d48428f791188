// The app's seeded random source.
#include "engine/core/Random.h"

#include "engine/core/App.h"

namespace Vanto {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  // x is advanced in place, so calls in a row on one variable yield different words; Seed relies
  // on it.
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void RandomSource::Seed(std::uint64_t seed) {
  seed_ = seed;
  std::uint64_t x = seed;
  std::uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = std::uint32_t(a);
  s_[1] = std::uint32_t(a >> 32);
  s_[2] = std::uint32_t(b);
  s_[3] = std::uint32_t(b >> 32);
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

std::uint32_t RandomSource::Next() {
  // Taken from s_[1] before the updates below change it, as is t. The state {1, 2, 3, 4} gives 2 *
  // 5 = 10, rotated to 1280, times 9 = 11520, and becomes {7, 0, 1026, 12288}.
  const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

float RandomSource::Value() { return float(Next() >> 8) * (1.0f / 16777216.0f); }

int RandomSource::Range(int min, int max) {
  if (max < min) std::swap(min, max);
  const std::uint64_t span = std::uint64_t(std::int64_t(max) - std::int64_t(min)) + 1;
  if (span > 0xFFFFFFFFull) return int(std::int64_t(min) + std::int64_t(Next()));
  // Rejection keeps every value equally likely.
  const std::uint32_t n = std::uint32_t(span);
  // For Range(1, 6), n is 6 and limit 4294967292: the top four draws are redrawn, and a draw of 20
  // gives 1 + 20 % 6 = 3. When n divides 2^32 the limit wraps to 0, and no draw is rejected.
  const std::uint32_t limit = std::uint32_t(0x100000000ull - (0x100000000ull % n));
  std::uint32_t r;
  do r = Next();
  while (limit != 0 && r >= limit);
  return int(std::int64_t(min) + std::int64_t(r % n));
}

float RandomSource::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  float v = min + (max - min) * Value();
  // Rounding can lift v to max, which is excluded; equal bounds also return min here.
  return v < max ? v : min;
}

RandomSource& Random::Source() { return App::Require().GetRandom(); }

}  // namespace Vanto
