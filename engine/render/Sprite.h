// Sprites: a rectangle of a texture with a pivot, 100 texture pixels to a world unit by
// default. A sprite resource is a whole picture ("Sprites/Red" -> Sprites/Red.svg or .png);
// a sprite atlas (".atlas.json") names sprites that are whole files or rectangles of a sheet:
//   {"name": "UI", "sprites": [{"name": "ok", "file": "Sprites/ok"},
//                              {"name": "star", "sheet": "Sprites/sheet", "rect": [0, 0, 64, 64],
//                               "pivot": [0.5, 0.5], "pixelsPerUnit": 100}]}
// Sheet rectangles are in pixels from the top-left corner. A bare list of entries is accepted.
// In content a sprite field is a path ("Sprites/Red") or "<atlas path>#<sprite name>".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"

namespace Vanto {

struct Bounds {
  Vector3 center{};
  Vector3 size{};
  Vector3 Min() const { return center - size / 2; }
  Vector3 Max() const { return center + size / 2; }
  bool Contains(Vector3 p) const {
    Vector3 a = Min(), b = Max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y;
  }
};

class Sprite : public Asset {
public:
  // rect in texture pixels from the top-left; pivot normalised from the bottom-left.
  Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
  }

  // The entry name for atlas sprites, else the file name.
  const std::string& Name() const { return ownName_.empty() ? Asset::Name() : ownName_; }
  // How content refers to it: its path, or "<atlas>#<name>".
  std::string Reference() const { return reference_.empty() ? Path() : reference_; }

  const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
  Rect TextureRect() const { return rect_; }
  Vector2 Pivot() const { return pivot_; }
  float PixelsPerUnit() const { return pixelsPerUnit_; }
  // In local units, centred on the pivot's offset.
  Bounds GetBounds() const;
  bool ReleasedWhenUnused() const override { return true; }

private:
  friend class SpriteAtlas;
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
  std::string ownName_, reference_;
};

class SpriteAtlas : public Asset {
public:
  // The atlas's own name ("name" in the file, else the file name).
  const std::string& AtlasName() const { return atlasName_.empty() ? Name() : atlasName_; }
  // The sprite of that name, or null.
  std::shared_ptr<Sprite> GetSprite(const std::string& name) const;
  std::vector<std::string> SpriteNames() const;
  std::size_t SpriteCount() const { return sprites_.size(); }
  bool ReleasedWhenUnused() const override { return true; }

  static std::shared_ptr<SpriteAtlas> Parse(const ResourceFile& file);

private:
  std::string atlasName_;
  std::map<std::string, std::shared_ptr<Sprite>> sprites_;
};

// Resolves a content reference: "Sprites/Red" or "Atlases/UI#ok". Null (logged) when absent.
std::shared_ptr<Sprite> LoadSpriteReference(const std::string& reference);

template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
  static void Read(const Json& j, std::shared_ptr<Sprite>& v, ContentContext& ctx);
  static Json Write(const std::shared_ptr<Sprite>& v, ContentContext&) {
    return v ? Json(v->Reference()) : Json(nullptr);
  }
};

}  // namespace Vanto
