/*
 * Registers the answer view and ties its widget references to the field names in the template;
 * showing it is left to ShowInHost.
 */
#include "game/panels/AnswerPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "game/panels/TipPanel.h"

namespace Game {

static Vanto::RegisterComponent<AnswerPanel> registerAnswerPanel("AnswerPanel");

void AnswerPanel::Show() { ShowInHost(*this); }

void AnswerPanel::Fields(Vanto::FieldVisitor& v) {
  v("Box", Box);
  v("TipImg", TipImg);
  v("TipText", TipText);
  v("NextBtn", NextBtn);
  v("PreBtn", PreBtn);
}

}  // namespace Game
