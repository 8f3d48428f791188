/*
 * Registers a launch class whose start-up plays one music clip, and which starts silently when the
 * content lacks that clip.
 */
#include "game/demo/DemoLaunch.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"
#include "framework/audio/KDAudioManager.h"

namespace Game {

static Kordo::RegisterLaunchClass<DemoLaunch> registerDemoLaunch("game", "DemoLaunch");

void DemoLaunch::StartUp() {
  if (Vanto::Resources::Exists<Vanto::AudioClip>("Sounds/bgm1")) Kordo::KDAudioManager::SP().PlayMusic("Sounds/bgm1");
}

}  // namespace Game
