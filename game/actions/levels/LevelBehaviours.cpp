/*
 * Holds the run-time side of single-level components: a stage distance, an ambient colour, a
 * camera snapshot, a swinging piece and a drag relay. The components share no state; each is
 * driven by its own per-frame Update, by messages registered in its constructor, or by pointer
 * events. The swinging piece is the only state machine: a message starts it, Update advances it
 * one step a frame, and the angle it reaches decides whether it comes to rest or reports the end
 * to its Fsm.
 */
#include "game/actions/levels/LevelBehaviours.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUIEvent.h"
#include "game/launch/UIConfig.h"

namespace Game {

namespace {
Vanto::RegisterComponent<Level4StageTransition> registerLevel4("Level4StageTransition");
Vanto::RegisterComponent<Level5Sky> registerLevel5("Level5Sky");
Vanto::RegisterComponent<Level10Camera> registerLevel10("Level10Camera");
Vanto::RegisterComponent<Level25Pao> registerLevel25("Level25Pao");
Vanto::RegisterComponent<Level28LuDrag> registerLevel28("Level28LuDrag");
}  // namespace

// The base init runs first, so the 3.8 written here replaces whatever interval it left.
void Level4StageTransition::init() {
  LWStageTransitionDefault::init();
  m_Interval = Interval;
}

// Once IsOver is set nothing is written any more, so the ambient light keeps the last colour until
// other code changes it.
void Level5Sky::Update() {
  if (!IsOver) Vanto::RenderSettings::AmbientLight(SkyColor);
}

void Level5Sky::Fields(Vanto::FieldVisitor& v) {
  v("SkyColor", SkyColor);
  v("IsOver", IsOver);
}

Level10Camera::Level10Camera() {
  // Messages arrive by these strings, so renaming a method is harmless but changing its string
  // cuts off the callers.
  RegisterMessage("Photo", &Level10Camera::Photo);
  RegisterMessage("DestroyGameUI", &Level10Camera::DestroyGameUI);
}

void Level10Camera::Photo() {
  Vanto::Camera* camera = m_Camera.Get();
  if (!camera) return;
  camera->TargetTexture(m_Texture.Shared());
  // Render has to stand between the two target changes, or the picture would not land in the
  // texture.
  camera->Render();
  camera->TargetTexture(nullptr);
}

void Level10Camera::DestroyGameUI() {
  Kordo::KDEventManager::SP().ExecuteEvent(Kordo::KDUIEvent::UIDestory, Kordo::KDEventArgs{LWUIConfig::GameUI});
}

void Level10Camera::Fields(Vanto::FieldVisitor& v) {
  v("m_Camera", m_Camera);
  v("m_Texture", m_Texture);
}

Level25Pao::Level25Pao() {
  RegisterMessage("Pao", &Level25Pao::Pao);
  RegisterMessage("tui", &Level25Pao::tui);
}

// A shot during a swing starts the ten backward steps afresh; after state 4 it is ignored.
void Level25Pao::Pao() {
  if (m_State == 4) return;
  m_State = 1;
  m_Time = 10;
  m_SpeedTemp = -Speed;
}

void Level25Pao::Update() {
  switch (m_State) {
    case 1:
      run();
      break;
    case 2:
      rotate();
      break;
    case 3:
      m_State = 4;  // first: whatever the event sets off, it is sent once
      if (Statecraft::Fsm* fsm = Fsm.Get()) fsm->SendEvent("GameOver");
      break;
    default:
      break;
  }
}

// Ten frames turn back by Speed, one frame only switches over, then state 2 turns forward at twice
// the speed. rotate() may end the swing during the countdown, and the state it sets then stands.
void Level25Pao::run() {
  if (m_Time >= 1) {
    rotate();
    --m_Time;
  } else {
    m_State = 2;
    m_SpeedTemp = 2 * Speed;
    m_Time = -1;
  }
}

// Example with OrgValue 12, TargetValue 300 and a piece at 10 degrees. Speed 5 takes it back to
// 320, then forward by 10 a frame to 10 again; the next angle, 20, is in the band and below 90, so
// it rests at 10. Speed 8 reaches 306 after eight steps back; the ninth gives 298, which is in the
// band from the other side, so state 3 follows.
void Level25Pao::rotate() {
  Vanto::Transform* t = GetTransform();
  const float z = t->EulerAngles().z + m_SpeedTemp;
  quaternion = Vanto::Mathf::Repeat360(z);
  const float e = quaternion;
  if (e < OrgValue || e > TargetValue) {
    t->EulerAngles({0, 0, quaternion});
    return;
  }
  // Inside the band the piece stays where it was this frame.
  if (e < 90 && e > OrgValue) {
    quaternion = OrgValue;
    m_State = 0;
    m_SpeedTemp = 0;
  } else if (e < TargetValue) {
    quaternion = TargetValue;
    m_State = 3;
    m_SpeedTemp = 0;
  }
}

// One extra step at the current m_SpeedTemp; at rest that is 0, so the angle does not change.
void Level25Pao::tui() { rotate(); }

void Level25Pao::Fields(Vanto::FieldVisitor& v) {
  v("Fsm", Fsm);
  v("OrgValue", OrgValue);
  v("TargetValue", TargetValue);
  v("Speed", Speed);
}

void Level28LuDrag::OnDrag(Vanto::PointerEventData&) {
  // Until a handler is set, drags are dropped; calling an empty std::function would throw.
  if (OnDragHandler) OnDragHandler();
}

}  // namespace Game
