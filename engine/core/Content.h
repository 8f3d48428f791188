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

#include "engine/core/Fields.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"

namespace Vanto {

// How deep objects may nest in a scene or template (children, and templates inside them).
inline constexpr int kMaxObjectDepth = 64;


// A parsed content file (templates and scenes are cached like every resource). A parsed scene
// takes about ten times its file's size: one that nothing holds goes at the next scene load and
// is read again when opened again.
class JsonAsset : public Asset {
public:
  explicit JsonAsset(nlohmann::json j) : json(std::move(j)) {}
  bool ReleasedWhenUnused() const override { return true; }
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

// A field holding an object template by path ("Props/Box"). The template is loaded when the
// field is read, so a missing one is a content error naming the file and the field rather than
// a failure at the first instantiation. null or "" is none.
class TemplateRef {
public:
  TemplateRef() = default;
  // Throws ArgumentError when there is no such template, FormatError when it is broken.
  explicit TemplateRef(std::string path);
  const std::string& Path() const { return path_; }
  const std::shared_ptr<TemplateAsset>& Asset() const { return asset_; }
  explicit operator bool() const { return bool(asset_); }
  bool operator==(const TemplateRef& other) const { return path_ == other.path_; }

  // Builds an instance under parent, as Instantiate(path, ...) does. Throws NullReferenceError
  // when the field holds none.
  Stagebit* Instantiate(Transform* parent = nullptr, bool worldPositionStays = false) const;

private:
  std::string path_;
  std::shared_ptr<TemplateAsset> asset_;
};

template <>
struct FieldCodec<TemplateRef> {
  static void Read(const Json& j, TemplateRef& v, ContentContext& ctx);
  static Json Write(const TemplateRef& v, ContentContext&) { return v ? Json(v.Path()) : Json(nullptr); }
};

namespace detail {
// The object at a path of child names below `from` ("Lid/Knob"; "" is `from` itself). A name
// that several siblings share is ambiguous unless it ends in "#n", the n-th of them from 0.
// Throws FormatError saying which step failed.
Stagebit* FindPath(Stagebit* from, std::string_view path);
// The component of an object by class name ("SpriteRenderer", "SpriteRenderer#1" for the
// second of that class). Throws FormatError.
Component* FindComponent(Stagebit* on, std::string_view className);
// Builds the root objects of a scene file, staged (not yet notified). Throws FormatError.
std::vector<Stagebit*> BuildScene(const SceneAsset& scene, const std::string& file, int sceneId);
// Writes a live tree as a template object description.
nlohmann::json WriteTree(const Stagebit* root);
}  // namespace detail

}  // namespace Vanto
