// Components written for single levels, named after the level that uses them. Where an
// operation has no caller in code, the level's machine (SendMessage) or an animation event of the
// level calls it by its name.
#pragma once

#include <functional>

#include "engine/anim/Animatable.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/events/EventHandlers.h"
#include "game/actions/LWStageTransition.h"
#include "statecraft/Fsm.h"

namespace Vanto {
class Camera;
class RenderTexture;
}  // namespace Vanto

namespace Game {

// Level 4 lays its stages closer together than the configured distance.
class Level4StageTransition : public LWStageTransitionDefault {
public:
  static constexpr float Interval = 3.8f;

protected:
  void init() override;
};

// Level 5: the sky's colour is animated from outside (colour curves of a clip reach it); every
// frame it becomes the scene's ambient light until the level says the sky is over.
class Level5Sky : public Vanto::Component, public Vanto::IAnimatableColor {
public:
  void Update() override;
  Vanto::Color AnimatedColor() const override { return SkyColor; }
  void SetAnimatedColor(Vanto::Color c) override { SkyColor = c; }
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Color SkyColor = Vanto::Color::White();
  bool IsOver = false;
};

// Level 10: a camera that photographs the scene into a texture once, and the HUD's removal.
class Level10Camera : public Vanto::Component {
public:
  Level10Camera();
  // The texture keeps a snapshot of the camera's view; the camera draws into it no more.
  void Photo();
  void DestroyGameUI();
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Vanto::Camera> m_Camera;
  Vanto::AssetRef<Vanto::RenderTexture> m_Texture;
};

// Level 25: a piece that a shot (Pao) swings back and then forward. It only moves outside the
// band OrgValue..TargetValue (degrees, 0..360): running into the band below 90 degrees stops it
// at rest, running into it from the TargetValue side ends its play with "GameOver" to Fsm.
class Level25Pao : public Vanto::Component {
public:
  Level25Pao();
  void Pao();
  void Update() override;
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::Ref<Statecraft::Fsm> Fsm;
  float OrgValue = 0;
  float TargetValue = 0;
  float Speed = 0;  // degrees per frame
  int m_State = 0;  // 0 at rest, 1 turning back, 2 swinging forward, 3 over (sends), 4 finished
  int m_Time = 0;
  float m_SpeedTemp = 0;
  float quaternion = 0;  // the z rotation worked out by the last rotate(), degrees

private:
  void run();
  void rotate();
  void tui();
};

// Level 28: reports every drag event on its object to whoever set the handler.
class Level28LuDrag : public Vanto::Component, public Vanto::IBeginDragHandler, public Vanto::IDragHandler {
public:
  void OnBeginDrag(Vanto::PointerEventData&) override {}
  void OnDrag(Vanto::PointerEventData& e) override;

  std::function<void()> OnDragHandler;
};

}  // namespace Game
