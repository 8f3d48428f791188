#include "game/launch/LWConfig.h"

#include "engine/core/App.h"
#include "engine/core/Debug.h"

namespace Game {
namespace {
Vanto::RegisterConfigAssetClass<LWConfig> registerLWConfig("LWConfig");

// The resource cache of an app keeps its asset alive; a weak hold notices a new app.
std::weak_ptr<LWConfig> s_held;
std::uint64_t s_warnedFor = 0;  // the app (run) that was warned
}  // namespace

LWConfig& LWConfig::SP() {
  if (auto held = s_held.lock()) return *held;
  auto loaded = Vanto::Resources::Load<LWConfig>(ResourceName);
  if (loaded) {
    s_held = loaded;
    return *loaded;
  }
  // Not held: a later app may bring the resource.
  static LWConfig defaults;
  defaults = LWConfig();
  const std::uint64_t run = Vanto::App::Current() ? Vanto::App::Current()->Serial() : 0;
  if (s_warnedFor != run) {
    s_warnedFor = run;
    Vanto::Debug::LogWarning("LWConfig: no resource \"LWConfig\"; the default settings are used");
  }
  return defaults;
}

}  // namespace Game
