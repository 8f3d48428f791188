#include "framework/ui/KDUIFit.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Platform.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/KDDirector.h"

namespace Kordo {

static Vanto::RegisterComponent<KDCanvasMatch> registerMatch("KDCanvasMatch");
static Vanto::RegisterComponent<KDLayoutSafeArea> registerSafeArea("KDLayoutSafeArea");

void KDCanvasMatch::Start() {
  auto* scaler = GetComponent<Vanto::CanvasScaler>();
  if (!scaler) return;
  KDDirector& director = KDDirector::SP();
  scaler->UiScaleMode(Vanto::ScaleMode::ScaleWithScreenSize);
  scaler->MatchMode(Vanto::ScreenMatchMode::MatchWidthOrHeight);
  scaler->ReferenceResolution(director.EngineConfig().ReferenceResolution());
  scaler->MatchWidthOrHeight(director.MatchWidthOrHeight());
}

void KDLayoutSafeArea::Start() {
  m_RectTransform = dynamic_cast<Vanto::RectTransform*>(GetStagebit()->GetTransform());
  Vanto::RectTransform* rt = m_RectTransform.Get();
  if (!rt) return;
  const Vanto::Vector3 local = rt->LocalPosition();
  const Vanto::Rect safe = Vanto::Screen::SafeArea();
  const float W = float(Vanto::Screen::Width()), H = float(Vanto::Screen::Height());
  const float s = KDDirector::SP().UIScale();
  rt->OffsetMin({safe.x * s, safe.y * s});
  rt->OffsetMax({-(W - safe.x - safe.width) * s, -(H - safe.y - safe.height) * s});
  rt->LocalPosition(local);
}

}  // namespace Kordo
