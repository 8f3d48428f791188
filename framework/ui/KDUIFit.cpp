/*
 * Fits a canvas and a rectangle inside it to the screen the director has adapted to. Both
 * components work alike: Start applies the fit once, and while a component is enabled the
 * director's ScreenAdaptedMethod runs the same Apply again. Apply reads its values afresh from the
 * director on each run and keeps none of them, so repeating it is harmless. Without a director it
 * leaves the layout as it is.
 */
#include "framework/ui/KDUIFit.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Platform.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/KDDirector.h"

namespace Kordo {

static Vanto::RegisterComponent<KDCanvasMatch> registerMatch("KDCanvasMatch");
static Vanto::RegisterComponent<KDLayoutSafeArea> registerSafeArea("KDLayoutSafeArea");

namespace {

// OnDisable builds a new delegate instead of keeping the one from OnEnable, so unsubscribing
// relies on delegates to the same object and method comparing equal.
template <class C>
Vanto::Delegate<void()> ApplyOf(C* c) {
  return Vanto::Delegate<void()>::From<&C::Apply>(c);
}

}  // namespace

void KDCanvasMatch::Start() { Apply(); }

void KDCanvasMatch::OnEnable() { KDDirector::ScreenAdaptedMethod().Subscribe(ApplyOf(this)); }

void KDCanvasMatch::OnDisable() { KDDirector::ScreenAdaptedMethod().Unsubscribe(ApplyOf(this)); }

void KDCanvasMatch::Apply() {
  auto* scaler = GetComponent<Vanto::CanvasScaler>();
  if (!scaler || !KDDirector::HasSP()) return;
  KDDirector& director = KDDirector::SP();
  scaler->UiScaleMode(Vanto::ScaleMode::ScaleWithScreenSize);
  scaler->MatchMode(Vanto::ScreenMatchMode::MatchWidthOrHeight);
  scaler->ReferenceResolution(director.EngineConfig().ReferenceResolution());
  scaler->MatchWidthOrHeight(director.MatchWidthOrHeight());
  // The layout below follows at once, not only at the next drawing.
  if (auto* canvas = GetComponent<Vanto::Canvas>()) canvas->UpdateRect();
}

void KDLayoutSafeArea::Start() {
  // The cast gives null on an object with a plain transform, and Apply then does nothing. The same
  // check covers a screen event that arrives before Start.
  m_RectTransform = dynamic_cast<Vanto::RectTransform*>(GetStagebit()->GetTransform());
  Apply();
}

void KDLayoutSafeArea::OnEnable() { KDDirector::ScreenAdaptedMethod().Subscribe(ApplyOf(this)); }

void KDLayoutSafeArea::OnDisable() { KDDirector::ScreenAdaptedMethod().Unsubscribe(ApplyOf(this)); }

void KDLayoutSafeArea::Apply() {
  Vanto::RectTransform* rt = m_RectTransform.Get();
  if (!rt || !KDDirector::HasSP()) return;
  const KDDirector& director = KDDirector::SP();
  // Only the insets that reach into the play area count: a notch beside a pillarboxed game
  // lies in the bars.
  const Vanto::Rect safe = Vanto::Screen::SafeArea();
  const Vanto::Rect play = director.PlayArea();
  // With play.x = 0 and safe.x = 40, left is 40; with play.x = 100 it would be -60 and is raised
  // to 0. At a UIScale of 0.5 an inset of 40 becomes an offset of 20.
  const float left = std::max(0.0f, safe.x - play.x), bottom = std::max(0.0f, safe.y - play.y);
  const float right = std::max(0.0f, play.xMax() - safe.xMax()), top = std::max(0.0f, play.yMax() - safe.yMax());
  const float s = director.UIScale();
  rt->OffsetMin({left * s, bottom * s});
  // The upper right corner moves inwards with negative offsets, hence the signs.
  rt->OffsetMax({-right * s, -top * s});
}

}  // namespace Kordo
