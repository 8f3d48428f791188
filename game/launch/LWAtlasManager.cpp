/*
 * Keeps loaded atlases as name and pointer pairs in a vector, which lookups scan from the front.
 * The key is the name the atlas reports, not its path, so LoadAtlas and RemoveAtlas both load the
 * resource to learn it.
 */
#include "game/launch/LWAtlasManager.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"

namespace Game {

void LWAtlasManager::LoadAtlas(const std::string& atlasfile) {
  if (!Vanto::Resources::Exists<Vanto::SpriteAtlas>(atlasfile)) return;
  auto atlas = Vanto::Resources::Load<Vanto::SpriteAtlas>(atlasfile);
  if (!atlas) return;
  const std::string& name = atlas->AtlasName();
  // Throwing before the insertion leaves the list unchanged and its names unique.
  for (const auto& [held, _] : m_Atlas)
    if (held == name) throw Vanto::KeyError("LWAtlasManager: the atlas \"" + name + "\" is already loaded");
  m_Atlas.emplace_back(name, std::move(atlas));
}

std::shared_ptr<Vanto::Sprite> LWAtlasManager::GetSprite(const std::string& spriteName) const {
  for (const auto& [_, atlas] : m_Atlas)
    if (auto sprite = atlas->GetSprite(spriteName)) return sprite;
  return nullptr;
}

std::shared_ptr<Vanto::Sprite> LWAtlasManager::GetSprite(const std::string& spriteName, const std::string& atlasName) const {
  // The search ends at the named atlas: a sprite it lacks is not looked for in the others.
  for (const auto& [name, atlas] : m_Atlas)
    if (name == atlasName) return atlas->GetSprite(spriteName);
  return nullptr;
}

void LWAtlasManager::RemoveAtlas(const std::string& atlasfile) {
  if (!Vanto::Resources::Exists<Vanto::SpriteAtlas>(atlasfile)) return;
  auto atlas = Vanto::Resources::Load<Vanto::SpriteAtlas>(atlasfile);
  if (!atlas) return;
  std::erase_if(m_Atlas, [&](const auto& e) { return e.first == atlas->AtlasName(); });
}

}  // namespace Game
