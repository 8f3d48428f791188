// The answer panel: a level's full answer, one page at a time (a picture and a text), with
// next and previous buttons. A pop-up like the tip panel.
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/ui/KDButtonScale.h"
#include "framework/ui/KDUIBaseView.h"

namespace Game {

class AnswerPanel : public Kordo::KDUIBaseView {
public:
  void Show() override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Vanto::RectTransform> Box;
  Vanto::Ref<Vanto::Image> TipImg;
  Vanto::Ref<Vanto::Text> TipText;
  Vanto::Ref<Kordo::KDButtonScale> NextBtn;
  Vanto::Ref<Kordo::KDButtonScale> PreBtn;
};

}  // namespace Game
