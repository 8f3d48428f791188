// Frame time of the running app. Headless runs use a fixed delta so runs repeat exactly.
#pragma once

#include <cstdint>

namespace Vanto {

struct Clock {
  float deltaTime = 0;          // scaled
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  double time = 0;              // game time, scaled
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  std::int64_t frameCount = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // longer frames are clamped so physics cannot spiral
};

class Time {
public:
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float TimeScale();
  static void TimeScale(float scale);
  static double GameTime();
  static double UnscaledTime();
  static double RealtimeSinceStartup();
  static std::int64_t FrameCount();
  static float FixedDeltaTime();
};

}  // namespace Vanto
