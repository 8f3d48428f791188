/*
 * Answers time queries from the current app's clock, or from a default Clock when no app runs,
 * giving a scale of 1 and a delta of 0. Setting the scale needs an app and raises negative values
 * to 0.
 */
#include "engine/core/Time.h"

#include "engine/core/App.h"

namespace Vanto {
namespace {

const Clock& C() {
  static const Clock none{};
  App* app = App::Current();
  return app ? app->GetClock() : none;
}

}  // namespace

float Time::DeltaTime() { return C().deltaTime; }
float Time::UnscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::TimeScale() { return C().timeScale; }
void Time::TimeScale(float scale) { App::Require().GetClock().timeScale = scale < 0 ? 0 : scale; }
double Time::GameTime() { return C().time; }
double Time::UnscaledTime() { return C().unscaledTime; }
double Time::RealtimeSinceStartup() { return C().realtimeSinceStartup; }
std::int64_t Time::FrameCount() { return C().frameCount; }
float Time::FixedDeltaTime() { return C().fixedDeltaTime; }

}  // namespace Vanto
