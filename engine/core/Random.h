// The app's one random source. Every random pick of game content goes through it, so a run
// started with the same seed makes the same picks (headless runs default to a fixed seed; a
// window seeds from the device). The generator is xoshiro128** with its own mapping to ranges,
// so a seed gives the same numbers on every compiler and standard library.
#pragma once

#include <cstdint>

namespace Vanto {

class RandomSource {
public:
  explicit RandomSource(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint64_t SeedValue() const { return seed_; }

  std::uint32_t Next();
  // Uniform in [0, 1).
  float Value();
  // Uniform in [min, max]; the bounds may come in either order.
  int Range(int min, int max);
  // Uniform in [min, max).
  float Range(float min, float max);

private:
  std::uint64_t seed_ = 0;
  std::uint32_t s_[4]{};
};

// The running app's source (App::Current()).
class Random {
public:
  static RandomSource& Source();
  static void Seed(std::uint64_t seed) { Source().Seed(seed); }
  static float Value() { return Source().Value(); }
  static int Range(int min, int max) { return Source().Range(min, max); }
  static float Range(float min, float max) { return Source().Range(min, max); }
};

}  // namespace Vanto
