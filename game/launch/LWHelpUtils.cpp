/*
 * Forwards language lookups to the engine, holds the one shared reference to the drag layer, and
 * picks the right state machine call for a machine that has or has not started.
 */
#include "game/launch/LWHelpUtils.h"

#include "engine/core/Language.h"
#include "engine/ui/RectTransform.h"
#include "statecraft/Fsm.h"

namespace Game {

std::string LWHelpUtils::LanguageKeyOf(std::string_view locale) { return Vanto::Language::KeyOf(locale); }

std::string LWHelpUtils::SystemLanguage() { return Vanto::Language::SystemKey(); }

Vanto::Ref<Vanto::RectTransform> LWHelpUtils::ItemDragLayer;

void LWHelpUtils::ChangeFSMState(Statecraft::Fsm* machine, std::string_view stateName) {
  if (!machine) return;
  if (machine->Initialised()) machine->SetState(stateName);
  else machine->StartState(stateName);
}

}  // namespace Game
