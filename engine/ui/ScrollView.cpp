/*
 * Moves a content rectangle inside a viewport by changing its anchored position. Pointer handlers
 * place the content directly, while LateUpdate runs the spring and the glide, samples the drag
 * speed and raises the change events. They share contentBounds_ and viewBounds_, both in the
 * viewport's space, and CalculateOffset reads these as last measured. So UpdateBounds has to run
 * before it, and again after each move. velocity_ carries the motion of a drag over into the glide
 * or spring that follows the release.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace Vanto {

static RegisterComponent<ScrollView> registerScrollView("ScrollView");

namespace {

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// A critically damped spring toward target, reaching it in about smoothTime seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x) with a polynomial: at x = 1 it gives 1 / 2.715, about 0.368. It stays
  // between 0 and 1 for a long frame too, so a large dt cannot make the spring blow up.
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    // out equals target by now, so the speed becomes zero and the spring is at rest.
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

}  // namespace

RectTransform* ScrollView::Content() const { return m_Content.Get(); }
void ScrollView::Content(RectTransform* rt) {
  m_Content = rt;
  SetDirty();
}
RectTransform* ScrollView::Viewport() const { return m_Viewport.Get() ? m_Viewport.Get() : GetRectTransform(); }
void ScrollView::Viewport(RectTransform* rt) {
  m_Viewport = rt;
  SetDirty();
}

void ScrollView::SetDirty() {
  // While the view is inactive nothing is queued; OnEnable asks again, so changes made in the
  // meantime still get measured.
  if (UISystem* s = UISystem::Current(); s && IsActiveAndEnabled()) s->QueueLayout(this);
}

void ScrollView::OnEnable() { SetDirty(); }
void ScrollView::OnDisable() {
  // A drag cut short by disabling must not continue, nor its speed turn into a glide, when the
  // view is enabled again.
  dragging_ = false;
  velocity_ = {};
}

void ScrollView::Rebuild(LayoutStep step) {
  // By the last step the layout steps before it have run for the whole batch, so the content's
  // size reflects them.
  if (step != LayoutStep::PostLayout) return;
  UpdateBounds();
  // Taking the new bounds as the previous ones keeps a plain size change found here from counting
  // as movement in LateUpdate.
  prevContentBounds_ = contentBounds_;
  prevViewBounds_ = viewBounds_;
}

void ScrollView::UpdateBounds() {
  RectTransform* view = Viewport();
  RectTransform* content = Content();
  if (!view) return;
  Rect vr = view->GetRect();
  viewBounds_ = {{vr.x, vr.y}, {vr.xMax(), vr.yMax()}};
  if (!content) {
    contentBounds_ = {};
    return;
  }
  Vector3 corners[4];
  // Going through world space takes in any scale or rotation between content and viewport; the
  // result is the upright box around the four corners.
  content->GetWorldCorners(corners);
  Vector2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vector2 hi{-lo.x, -lo.y};
  for (auto& c : corners) {
    Vector3 p = view->InverseTransformPoint(c);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Content smaller than the view behaves as if it were as large, grown around its pivot, so
  // a short list rests where its pivot says instead of sliding freely.
  Vector2 pivot = content->Pivot();
  for (int axis = 0; axis < 2; ++axis) {
    // Example: a view 100 high, content 60 high and pivot y = 1 give an excess of 40. The bottom
    // drops by 40 and the top stays, so the content rests against the view's top.
    float excess = At(viewBounds_.Size(), axis) - (At(hi, axis) - At(lo, axis));
    if (excess > 0) {
      At(lo, axis) -= excess * At(pivot, axis);
      At(hi, axis) += excess * (1 - At(pivot, axis));
    }
  }
  contentBounds_ = {lo, hi};
}

// Returns zero on an axis that is switched off or still covers the view. Example: with the view at
// 0..100 and content at -50..150, a delta of 60 puts the low edge at 10, so the offset is -10.
// UpdateBounds makes the content at least as large as the view, so one edge at most can be inside
// it.
Vector2 ScrollView::CalculateOffset(Vector2 delta) const {
  Vector2 offset{};
  if (m_MovementType == MovementType::Unrestricted) return offset;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? m_Horizontal : m_Vertical)) continue;
    float lo = At(contentBounds_.min, axis) + At(delta, axis);
    float hi = At(contentBounds_.max, axis) + At(delta, axis);
    if (lo > At(viewBounds_.min, axis)) At(offset, axis) = At(viewBounds_.min, axis) - lo;
    else if (hi < At(viewBounds_.max, axis)) At(offset, axis) = At(viewBounds_.max, axis) - hi;
  }
  return offset;
}

float ScrollView::RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // Grows ever more slowly and stays below viewSize. Example: 100 units of pull in a view of 100
  // give (1 - 1 / 1.55) * 100, about 35.5.
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

void ScrollView::SetContentAnchoredPosition(Vector2 p) {
  RectTransform* content = Content();
  if (!content) return;
  Vector2 cur = content->AnchoredPosition();
  // A switched-off axis keeps its present coordinate, whichever caller asks for the move.
  if (!m_Horizontal) p.x = cur.x;
  if (!m_Vertical) p.y = cur.y;
  if (p == cur) return;
  content->AnchoredPosition(p);
  UpdateBounds();
}

void ScrollView::OnInitializePotentialDrag(const UIPointer& e) {
  if (!e.IsPrimary()) return;
  // Stops a glide, but content stretched past an edge keeps springing back until OnBeginDrag sets
  // dragging_.
  velocity_ = {};
}

void ScrollView::OnBeginDrag(const UIPointer& e) {
  if (!e.IsPrimary() || !IsActiveAndEnabled() || !Content()) return;
  UpdateBounds();
  pointerStartLocal_ = {};
  Viewport()->ScreenPointToLocal(e.position, pointerStartLocal_);
  // OnDrag works from this fixed start instead of adding up steps, so resistance does not
  // accumulate and moving the pointer back retraces the path.
  contentStartPosition_ = Content()->AnchoredPosition();
  dragging_ = true;
}

void ScrollView::OnDrag(const UIPointer& e) {
  if (!dragging_ || !e.IsPrimary() || !IsActiveAndEnabled() || !Content()) return;
  Vector2 local;
  if (!Viewport()->ScreenPointToLocal(e.position, local)) return;
  UpdateBounds();
  Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
  // The bounds were measured with the content where it is now, so the delta is taken from the
  // current position and not from the drag's start.
  Vector2 offset = CalculateOffset(position - Content()->AnchoredPosition());
  position += offset;
  if (m_MovementType == MovementType::Elastic) {
    // position already sits at the edge here; subtracting the damped part lets it out again, so a
    // pull of 100 past the edge of a 100-wide view shows about 35.5.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.Size().x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.Size().y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollView::OnEndDrag(const UIPointer& e) {
  if (!e.IsPrimary()) return;
  // velocity_ is left alone, so the next LateUpdate can glide on from the drag's speed.
  dragging_ = false;
}

void ScrollView::OnScroll(const UIPointer& e) {
  if (!IsActiveAndEnabled() || !Content()) return;
  UpdateBounds();
  Vector2 delta = e.scrollDelta;
  delta.y = -delta.y;  // wheel up shows what is above
  // A view that scrolls one way takes the stronger wheel axis: (3, 1) on a vertical view scrolls
  // by 3.
  if (m_Vertical && !m_Horizontal && std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
  if (m_Horizontal && !m_Vertical && std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
  Vector2 position = Content()->AnchoredPosition() + delta * m_ScrollSensitivity;
  // Elastic content may be scrolled past its edge here; LateUpdate then springs it back.
  if (m_MovementType == MovementType::Clamped) position += CalculateOffset(position - Content()->AnchoredPosition());
  SetContentAnchoredPosition(position);
  UpdateBounds();
}

void ScrollView::LateUpdate() {
  RectTransform* content = Content();
  if (!content) return;
  UpdateBounds();
  float dt = Time::UnscaledDeltaTime();
  Vector2 offset = CalculateOffset({});
  if (!dragging_ && (!(offset == Vector2{}) || !(velocity_ == Vector2{})) && dt > 0) {
    Vector2 position = content->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      // Each axis chooses for itself, and the spring goes before inertia. It starts from the
      // glide's speed, so content running past an edge slows and returns without a jerk.
      if (m_MovementType == MovementType::Elastic && At(offset, axis) != 0) {
        float speed = At(velocity_, axis);
        At(position, axis) = SmoothDamp(At(position, axis), At(position, axis) + At(offset, axis), speed, m_Elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        At(velocity_, axis) = speed;
      } else if (m_Inertia) {
        // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135 a speed of
        // 1000 is about 967 after 1/60 second and 135 after a full second.
        At(velocity_, axis) *= std::pow(m_DecelerationRate, dt);
        // Decay alone would approach zero without a clear end, and the view would go on moving and
        // raising events.
        if (std::fabs(At(velocity_, axis)) < 1) At(velocity_, axis) = 0;
        At(position, axis) += At(velocity_, axis) * dt;
      } else {
        At(velocity_, axis) = 0;
      }
    }
    if (m_MovementType == MovementType::Clamped) {
      // Measure with the content where it is now, then pull the new position inside.
      offset = CalculateOffset(position - content->AnchoredPosition());
      position += offset;
    }
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && m_Inertia && dt > 0) {
    Vector2 now = (content->AnchoredPosition() - prevPosition_) / dt;
    // Blends in a share of the newest speed, about 1/6 at 60 frames per second and all of it from
    // 0.1 second up. Holding the pointer still before release therefore lets the speed die away.
    // This must come before prevPosition_ is updated below.
    float t = Mathf::Clamp01(dt * 10);
    velocity_ = velocity_ + (now - velocity_) * t;
  }
  // Bounds count as well, since a resize can change the normalized position while the anchored one
  // stays put.
  bool moved = !(content->AnchoredPosition() == prevPosition_) || !(contentBounds_.min == prevContentBounds_.min) ||
               !(contentBounds_.max == prevContentBounds_.max) || !(viewBounds_.min == prevViewBounds_.min) ||
               !(viewBounds_.max == prevViewBounds_.max);
  prevPosition_ = content->AnchoredPosition();
  prevContentBounds_ = contentBounds_;
  prevViewBounds_ = viewBounds_;
  if (moved) {
    Vector2 n = NormalizedPosition();
    // A handler may destroy this view, so self is tested before another member is touched.
    Ref<ScrollView> self(this);
    onValueChanged.Raise(n);
    if (self) m_OnValueChanged.Invoke();
  }
}

Vector2 ScrollView::NormalizedPosition() const {
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    // Example: view 0..100 and content -25..175 hide 100 units, of which 25 lie before the view,
    // giving 0.25. Stretched content gives values outside 0..1. With next to nothing hidden the
    // division is avoided and the answer is 0 or 1.
    float hidden = At(contentBounds_.Size(), axis) - At(viewBounds_.Size(), axis);
    float fromMin = At(viewBounds_.min, axis) - At(contentBounds_.min, axis);
    if (hidden <= 0.001f) At(out, axis) = fromMin > 0.001f ? 1.0f : 0.0f;
    else At(out, axis) = fromMin / hidden;
  }
  return out;
}

void ScrollView::NormalizedPosition(Vector2 p) {
  SetNormalized(p.x, 0);
  SetNormalized(p.y, 1);
}

void ScrollView::SetNormalized(float value, int axis) {
  RectTransform* content = Content();
  if (!content) return;
  UpdateBounds();
  float hidden = At(contentBounds_.Size(), axis) - At(viewBounds_.Size(), axis);
  // Inverts NormalizedPosition: 0.25 with 100 units hidden puts the content's low edge 25 below
  // the view's.
  float wantMin = At(viewBounds_.min, axis) - value * hidden;
  Vector2 pos = content->AnchoredPosition();
  float shift = wantMin - At(contentBounds_.min, axis);
  if (std::fabs(shift) < 0.01f) return;
  At(pos, axis) += shift;
  // Set directly, so this also works on an axis switched off for the user. The change event
  // follows from LateUpdate.
  content->AnchoredPosition(pos);
  velocity_ = {};
  UpdateBounds();
}

void ScrollView::Fields(FieldVisitor& v) {
  v("m_Content", m_Content);
  v("m_Viewport", m_Viewport);
  v("m_Horizontal", m_Horizontal);
  v("m_Vertical", m_Vertical);
  v("m_MovementType", m_MovementType);
  v("m_Elasticity", m_Elasticity);
  v("m_Inertia", m_Inertia);
  v("m_DecelerationRate", m_DecelerationRate);
  v("m_ScrollSensitivity", m_ScrollSensitivity);
  v("m_OnValueChanged", m_OnValueChanged);
  // These checks need the values read above, so they come last and are skipped when fields are not
  // being read.
  if (v.Reading()) {
    if (!m_Content.Get()) v.Context().Fail("a scroll view needs m_Content (a RectTransform inside it)");
    CheckCallList(m_OnValueChanged, v.Context(), "m_OnValueChanged");
  }
}

}  // namespace Vanto
