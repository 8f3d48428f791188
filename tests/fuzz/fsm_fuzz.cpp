// State-machine graphs: the input is the fields of a machine on one object of a scene, the way
// the game's scenes hold them.
#include <string>

#include "engine/core/App.h"
#include "engine/core/Content.h"
#include "engine/core/Errors.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneTable.h"
#include "engine/core/World.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Vanto::App& app = VantoFuzz::GameApp().app();
  const int sceneId = app.Scenes().nextId;
  const std::string text = R"({"objects": [{"name": "Obj", "components": [{"type": "Fsm", "fields": )" +
                           std::string(reinterpret_cast<const char*>(data), size) + "}]}]}";
  VANTO_FUZZ_EXPECTED_FAILURES({
    const auto bytes = std::vector<std::uint8_t>(text.begin(), text.end());
    Vanto::SceneAsset asset(Vanto::ParseJson(bytes, "Scenes/FuzzMachine.scene.json"));
    auto roots = Vanto::detail::BuildScene(asset, "Scenes/FuzzMachine.scene.json", sceneId);
    for (auto* r : roots) app.GetWorld().DestroyNow(r, false);
  });
  app.GetWorld().DestroySceneObjects(sceneId);
  VantoFuzz::EndInput();
  return 0;
}
