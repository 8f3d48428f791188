#include "game/panels/SetUpPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/GraphicRaycaster.h"
#include "game/panels/TipPanel.h"

namespace Game {

static Vanto::RegisterComponent<SetUpPanel> registerSetUpPanel("SetUpPanel");
static Vanto::RegisterComponent<SetUpPanelSliderInput> registerSliderInput("SetUpPanelSliderInput");

void SetUpPanelSliderInput::OnPointerDown(Vanto::PointerEventData& e) {
  if (Vanto::Slider* s = GetComponent<Vanto::Slider>()) s->OnPointerDown(Vanto::ToUIPointer(e));
}

void SetUpPanelSliderInput::OnInitializePotentialDrag(Vanto::PointerEventData& e) {
  if (Vanto::Slider* s = GetComponent<Vanto::Slider>()) s->OnInitializePotentialDrag(Vanto::ToUIPointer(e));
}

void SetUpPanelSliderInput::OnDrag(Vanto::PointerEventData& e) {
  if (Vanto::Slider* s = GetComponent<Vanto::Slider>()) s->OnDrag(Vanto::ToUIPointer(e));
}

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
