// Scene and template files through the content loader, as the game reads them from its
// content folder: after a first byte "S" as a scene, after any other as an object template.
// Templates the input names are the game's own.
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

namespace {

void AsScene(Vanto::App& app, const std::uint8_t* data, std::size_t size) {
  const char* file = "Scenes/FuzzInput.scene.json";
  const int sceneId = app.Scenes().nextId;
  VantoFuzz::WriteContent(file, data, size);
  VANTO_FUZZ_EXPECTED_FAILURES({
    if (auto asset = std::dynamic_pointer_cast<Vanto::SceneAsset>(Vanto::Resources::LoadFileUncached(file)))
      for (auto* r : Vanto::detail::BuildScene(*asset, file, sceneId)) app.GetWorld().DestroyNow(r, false);
  });
  app.GetWorld().DestroySceneObjects(sceneId);
}

void AsTemplate(Vanto::App& app, const std::uint8_t* data, std::size_t size) {
  VantoFuzz::WriteContent("Fuzz/Input.template.json", data, size);
  app.Cache().assets.erase({Vanto::TagOf<Vanto::TemplateAsset>(), std::string("Fuzz/Input")});
  VANTO_FUZZ_EXPECTED_FAILURES({
    if (auto* s = Vanto::Instantiate("Fuzz/Input")) app.GetWorld().DestroyNow(s, false);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Vanto::App& app = VantoFuzz::GameApp().app();
  if (data[0] == 'S') AsScene(app, data + 1, size - 1);
  else AsTemplate(app, data + 1, size - 1);
  VantoFuzz::EndInput();
  return 0;
}
