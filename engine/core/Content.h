// Building scene objects from content: scenes ("Scenes/<name>.scene.json") and object
// templates ("<path>.template.json"), and cloning live objects. The format is documented in
// docs/content-format.md. Building happens in two passes — every object and component is
// created first, then fields are read, so references to objects later in the file resolve —
// and nothing is notified until the whole tree has been built; a content error frees what was
// built and throws FormatError naming the file and the object.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"

namespace Vanto {


// A parsed content file (templates and scenes are cached like every resource).
class JsonAsset : public Asset {
public:
  explicit JsonAsset(nlohmann::json j) : json(std::move(j)) {}
  nlohmann::json json;
};
class TemplateAsset : public JsonAsset {
  using JsonAsset::JsonAsset;
};
class SceneAsset : public JsonAsset {
  using JsonAsset::JsonAsset;
};

// Instantiates an object template under parent. worldPositionStays=false keeps the template's
// local position, rotation and scale under the parent. Throws ArgumentError when there is no
// such template and FormatError when it is broken.
Stagebit* Instantiate(std::string_view templatePath, Transform* parent = nullptr, bool worldPositionStays = false);
// Clones a live object with its children and components; references inside the copied tree
// point at the copies, references outside it stay as they were.
Stagebit* Instantiate(const Stagebit* original, Transform* parent = nullptr, bool worldPositionStays = false);
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr, bool worldPositionStays = false)
  requires std::is_base_of_v<Component, T>
{
  Stagebit* copy = Instantiate(component->GetStagebit(), parent, worldPositionStays);
  return copy ? copy->template GetComponent<T>() : nullptr;
}

namespace detail {
// Builds the root objects of a scene file, staged (not yet notified). Throws FormatError.
std::vector<Stagebit*> BuildScene(const SceneAsset& scene, const std::string& file, int sceneId);
// Writes a live tree as a template object description.
nlohmann::json WriteTree(const Stagebit* root);
}  // namespace detail

}  // namespace Vanto
