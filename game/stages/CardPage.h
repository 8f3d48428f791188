// A page of the card book: its cards in reading order.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/stages/StageItem.h"

namespace Game {

class CardPage : public Vanto::Component {
public:
  void Fields(Vanto::FieldVisitor& v) override;

  std::vector<Vanto::Ref<StageItem>> StageItems;
};

}  // namespace Game
