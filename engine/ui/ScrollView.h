// A scroll view: a content rectangle moved inside a viewport by dragging, along the axes that
// are switched on. Past the content's edges it stretches with resistance and springs back
// (elastic movement), or stops at the edge (clamped); after a release it glides on and slows
// down (inertia). Its drag operations and its per-frame update are virtual so that a derived
// view (a pager) can take over and forward to them.
#pragma once

#include "engine/core/CallList.h"
#include "engine/core/Event.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITypes.h"

namespace Vanto {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };
template <>
struct EnumNames<MovementType> {
  static inline const std::vector<std::pair<std::string, MovementType>> values{
      {"Unrestricted", MovementType::Unrestricted}, {"Elastic", MovementType::Elastic}, {"Clamped", MovementType::Clamped}};
};

struct Bounds2 {
  Vector2 min, max;
  Vector2 Size() const { return max - min; }
};

class ScrollView : public UIBehaviour, public LayoutParticipant {
public:
  RectTransform* Content() const;
  void Content(RectTransform* rt);
  // The viewport, or the view's own rectangle when none is set.
  RectTransform* Viewport() const;
  void Viewport(RectTransform* rt);
  bool Horizontal() const { return m_Horizontal; }
  void Horizontal(bool on) { m_Horizontal = on; }
  bool Vertical() const { return m_Vertical; }
  void Vertical(bool on) { m_Vertical = on; }
  Vector2 Velocity() const { return velocity_; }
  void Velocity(Vector2 v) { velocity_ = v; }
  bool Dragging() const { return dragging_; }
  void StopMovement() { velocity_ = {}; }

  // 0 shows the content's left (bottom) edge, 1 its right (top) edge.
  Vector2 NormalizedPosition() const;
  void NormalizedPosition(Vector2 p);
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  void HorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void VerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

  // Pointer operations, called by the pointer event system.
  virtual void OnInitializePotentialDrag(const UIPointer& e);
  virtual void OnBeginDrag(const UIPointer& e);
  virtual void OnDrag(const UIPointer& e);
  virtual void OnEndDrag(const UIPointer& e);
  virtual void OnScroll(const UIPointer& e);

  // The view's own per-frame movement: dragging, elasticity and inertia.
  void LateUpdate() override;
  // Takes part in the post-layout step, where it measures the content.
  void Rebuild(LayoutStep step) override;
  void LayoutComplete() override {}

  void OnEnable() override;
  void OnDisable() override;
  void OnRectChanged() override { SetDirty(); }
  void Fields(FieldVisitor& v) override;

  // Asks for the bounds to be measured again in the next layout rebuild.
  void SetDirty();
  // Content and view bounds in the viewport's space, as last measured.
  void UpdateBounds();
  const Bounds2& ContentBounds() const { return contentBounds_; }
  const Bounds2& ViewBounds() const { return viewBounds_; }

  Ref<RectTransform> m_Content;
  Ref<RectTransform> m_Viewport;
  bool m_Horizontal = true;
  bool m_Vertical = true;
  MovementType m_MovementType = MovementType::Elastic;
  float m_Elasticity = 0.1f;  // seconds the spring takes to bring the content back
  bool m_Inertia = true;
  float m_DecelerationRate = 0.135f;  // fraction of the speed left after one second
  float m_ScrollSensitivity = 1;
  CallList m_OnValueChanged;
  Event<Vector2> onValueChanged;

protected:
  void SetContentAnchoredPosition(Vector2 p);
  // How far the content would have to move to be back inside its limits after moving by delta.
  Vector2 CalculateOffset(Vector2 delta) const;
  static float RubberDelta(float overStretching, float viewSize);

private:
  void SetNormalized(float value, int axis);

  Vector2 pointerStartLocal_{};
  Vector2 contentStartPosition_{};
  Vector2 velocity_{};
  Vector2 prevPosition_{};
  Bounds2 contentBounds_{};
  Bounds2 viewBounds_{};
  Bounds2 prevContentBounds_{};
  Bounds2 prevViewBounds_{};
  bool dragging_ = false;
};

}  // namespace Vanto
