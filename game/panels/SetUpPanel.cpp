/*
 * Registers the settings view, names its template fields and shows it as a pop-up.
 */
#include "game/panels/SetUpPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "game/panels/TipPanel.h"

namespace Game {

static Vanto::RegisterComponent<SetUpPanel> registerSetUpPanel("SetUpPanel");

// Needs a host listening for LWUI_GameUI_AddChild on the first show; without one the panel gets no
// parent.
void SetUpPanel::Show() { ShowInHost(*this); }

void SetUpPanel::Fields(Vanto::FieldVisitor& v) {
  v("Box", Box);
  v("SoundToggle", SoundToggle);
  v("SoundSlider", SoundSlider);
  v("ReplayBtn", ReplayBtn);
  v("HomeBtn", HomeBtn);
  v("HelpBtn", HelpBtn);
  v("AnswerBtn", AnswerBtn);
}

}  // namespace Game
