/*
 * Loads the combination table by passing its text resource to Init and returning the result; a
 * missing resource is caught first and gives false.
 */
#include "game/bag/BagItemVo.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"

namespace Game {

bool BagItemCombineVoCfgMgr::LoadResource() {
  if (!Vanto::Resources::Exists<Vanto::TextAsset>(ResourceName)) {
    Vanto::Debug::LogWarning(std::string("BagItemCombineVoCfgMgr: there is no \"") + ResourceName +
                             "\"; no items combine");
    return false;
  }
  return Init(Vanto::Resources::LoadText(ResourceName));
}

}  // namespace Game
