// The card book's page component.
#include "game/stages/CardPage.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

namespace Game {

static Vanto::RegisterComponent<CardPage> registerCardPage("CardPage");

void CardPage::Fields(Vanto::FieldVisitor& v) { v("StageItems", StageItems); }

}  // namespace Game
