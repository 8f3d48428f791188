// The game's sprite atlases by name, searched in the order they were loaded.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/KDSingleton.h"

namespace Vanto {
class Sprite;
class SpriteAtlas;
}  // namespace Vanto

namespace Game {

class LWAtlasManager : public Kordo::KDSingleton<LWAtlasManager> {
public:
  // Adds the atlas at that path under its own name; a missing resource is skipped. Adding an
  // atlas name a second time throws Vanto::KeyError.
  void LoadAtlas(const std::string& atlasfile);
  // The first sprite of that name in load order, or null.
  std::shared_ptr<Vanto::Sprite> GetSprite(const std::string& spriteName) const;
  std::shared_ptr<Vanto::Sprite> GetSprite(const std::string& spriteName, const std::string& atlasName) const;

  std::size_t AtlasCount() const { return m_Atlas.size(); }
  // Forgets every atlas (a new app in the same process starts empty).
  void Clear() { m_Atlas.clear(); }

private:
  friend class Kordo::KDSingleton<LWAtlasManager>;
  LWAtlasManager() = default;
  void RemoveAtlas(const std::string& atlasfile);

  std::vector<std::pair<std::string, std::shared_ptr<Vanto::SpriteAtlas>>> m_Atlas;
};

}  // namespace Game
