// Scene and template files through the content loader, as the game reads them from its
// content folder: the same bytes as a scene and as an object template. Templates the input
// names are the game's own.
#include <string>

#include "engine/core/App.h"
#include "engine/core/Content.h"
#include "engine/core/Errors.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneTable.h"
#include "engine/core/TypeTag.h"
#include "engine/core/World.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Vanto::App& app = VantoFuzz::GameApp().app();
  const int sceneId = app.Scenes().nextId;

  VantoFuzz::WriteContent("Scenes/FuzzInput.scene.json", data, size);
  VANTO_FUZZ_EXPECTED_FAILURES({
    auto asset = std::dynamic_pointer_cast<Vanto::SceneAsset>(Vanto::Resources::LoadFileUncached("Scenes/FuzzInput.scene.json"));
    if (asset) {
      auto roots = Vanto::detail::BuildScene(*asset, "Scenes/FuzzInput.scene.json", sceneId);
      for (auto* r : roots) app.GetWorld().DestroyNow(r, false);
    }
  });
  app.GetWorld().DestroySceneObjects(sceneId);

  VantoFuzz::WriteContent("Fuzz/Input.template.json", data, size);
  app.Cache().assets.erase({Vanto::TagOf<Vanto::TemplateAsset>(), std::string("Fuzz/Input")});
  VANTO_FUZZ_EXPECTED_FAILURES({
    if (auto* s = Vanto::Instantiate("Fuzz/Input")) app.GetWorld().DestroyNow(s, false);
  });
  VantoFuzz::EndInput();
  return 0;
}
