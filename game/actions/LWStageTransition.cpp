// The stage transitions of multi-stage levels.
#include "game/actions/LWStageTransition.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "game/launch/LWConfig.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWHelpUtils.h"

namespace Game {

static Vanto::RegisterComponent<LWStageTransitionDefault> registerDefault("LWStageTransitionDefault");
static Vanto::RegisterComponent<LWStageTransitionStatecraft> registerStatecraft("LWStageTransitionStatecraft");

// The order matters: the total is needed to clamp the stage, the global must be found before
// setCurStage writes to it, and camera, interval and stage must be set before updateCamera uses
// them. The subclass hook runs before the camera is placed.
void LWStageTransitionBase::Init(int stage, int totalStage) {
  m_TotalStage = totalStage;
  m_Camera = Kordo::KDDirector::SP().MainCamera();
  m_Interval = LWConfig::SP().LWStageTransitionInterval();
  m_GlobalCurStage = Statecraft::FsmGlobals::Find(GlobalCurStageName, Statecraft::VarType::Int);
  setCurStage(stage);
  init();
  updateCamera();
  updateGUIStageBtn();
}

int LWStageTransitionBase::Transform(int stage) {
  if (stage != m_CurStage) setCurStage(stage);
  // False means that the transition is still under way and that the buttons will be updated later,
  // by TransformMiddle. The stage returned is the clamped one: asking for 9 of 3 gives 3.
  if (transformLogic()) updateGUIStageBtn();
  return m_CurStage;
}

void LWStageTransitionBase::setCurStage(int stage) {
  if (stage == m_CurStage) return;
  // Zero and negative stages become 1. The inner max keeps the upper bound at 1 or more, so a
  // total of 0 still gives stage 1; with a total of 3, stage 5 becomes 3.
  m_CurStage = stage <= 0 ? 1 : std::min(stage, std::max(1, m_TotalStage));
  if (m_GlobalCurStage) m_GlobalCurStage->SetInt(m_CurStage);
}

void LWStageTransitionBase::updateCamera() {
  if (Vanto::Camera* camera = m_Camera.Get()) {
    Vanto::Transform* t = camera->GetTransform();
    Vanto::Vector3 p = t->Position();
    // Stage 1 sits at x = 0. With an interval of 8.55, stage 3 gives 8.55 * 2 = 17.1; y and z stay
    // as they were.
    p.x = m_Interval * float(m_CurStage - 1);
    t->Position(p);
  }
  Kordo::KDEventManager::SP().ExecuteEvent(LWEvent::LWUI_GameUI_VisbleStageBtnBox,
                                           Kordo::KDEventArgs{true, LWHelpUtils::StageVisbleBox_Switch_Mask});
}

void LWStageTransitionBase::updateGUIStageBtn() {
  int code = -1;
  // With three stages the codes are 0, 1 and 2. With two, stage 1 gives 0 and stage 2 gives 2, so
  // the middle code doesn't occur.
  if (m_TotalStage > 1) code = m_CurStage < 2 ? 0 : m_CurStage < m_TotalStage ? 1 : 2;
  Kordo::KDEventManager::SP().ExecuteEvent(LWEvent::LWUI_GameUI_UpdateStageBtn, Kordo::KDEventArgs{code});
}

bool LWStageTransitionDefault::transformLogic() {
  updateCamera();
  return true;
}

LWStageTransitionStatecraft::LWStageTransitionStatecraft() {
  // The machine calls these by name, so the strings must match the messages used in the level.
  RegisterMessage("TransformMiddle", &LWStageTransitionStatecraft::TransformMiddle);
  RegisterMessage("TransformEnd", &LWStageTransitionStatecraft::TransformEnd);
}

void LWStageTransitionStatecraft::init() {
  m_StatecraftFSM = GetComponent<Statecraft::Fsm>();
  if (!m_StatecraftFSM)
    Vanto::Debug::LogWarning("LWStageTransitionStatecraft on '" + GetStagebit()->Name() +
                             "': the object has no state machine to run the transition; add an Fsm with a state \"" +
                             StartStateName + "\"");
}

bool LWStageTransitionStatecraft::transformLogic() {
  Statecraft::Fsm* fsm = m_StatecraftFSM.Get();
  if (fsm && fsm->FindState(StartStateName)) {
    // Transform has already stored the new stage, so TransformMiddle finds the right one even if
    // the state calls it at once. Returning false keeps the buttons on the old stage until then.
    fsm->SetState(StartStateName);
    return false;
  }
  if (fsm)
    Vanto::Debug::LogWarning(fsm->Describe() + " has no state \"" + std::string(StartStateName) +
                             "\" to run the stage transition; the camera jumps at once");
  // Without its machine nothing would ever move the camera.
  updateCamera();
  // No machine will call TransformMiddle in this case, so the buttons have to be updated by the
  // caller.
  return true;
}

void LWStageTransitionStatecraft::TransformMiddle() {
  updateCamera();
  updateGUIStageBtn();
}

}  // namespace Game
