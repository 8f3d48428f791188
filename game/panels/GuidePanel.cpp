/*
 * Registers the guide's view under the name "GuidePanel" and adds no behaviour.
 */
#include "game/panels/GuidePanel.h"

#include "engine/core/ComponentRegistry.h"

namespace Game {

static Vanto::RegisterComponent<GuidePanel> registerGuidePanel("GuidePanel");

}  // namespace Game
