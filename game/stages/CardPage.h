// A page of the card book: its cards in reading order. The cards either stand in the scene
// or are built from a template the first time the book needs them, so opening a long book
// builds only the page in view.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Content.h"
#include "engine/core/Object.h"
#include "game/stages/StageItem.h"

namespace Game {

class CardPage : public Vanto::Component {
public:
  void Fields(Vanto::FieldVisitor& v) override;

  // The cards in reading order; empty on a page built from m_Mould until it is built.
  std::vector<Vanto::Ref<StageItem>> StageItems;
  // Template of the page's cards (its root carries a CardPage listing them), built under
  // this page on demand; none when the cards stand in the scene.
  Vanto::TemplateRef m_Mould;
  // How many of the mould's cards are in the book, in reading order (the rest are turned
  // off); -1 is all of them, which is known only once built.
  int m_Count = -1;

  bool IsBuilt() const { return !m_Mould || m_Built; }
  // The number of cards the page holds, without building it; -1 when only building tells.
  int CardCount() const;
  // Builds the cards from the mould, once; a mould that fails leaves the page empty, with a
  // warning. Pages without a mould are built already.
  void Build();

private:
  bool m_Built = false;
};

}  // namespace Game
