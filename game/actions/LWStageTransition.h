// How a level moves between its stages, screens side by side in one scene: the camera jumps to
// x = interval * (stage - 1) and the HUD's stage buttons follow. The level scene finds a
// transition on its object (or adds the default one), calls Init once and Transform for every
// stage change. The global "LWGlobalCurStage" follows the current stage.
//   LWStageTransitionDefault: the camera jumps at once.
//   LWStageTransitionStatecraft: the level's own machine on the same object is put into the
//   state "StartStageTransform"; it calls TransformMiddle when the camera is to jump (the
//   screen covered, say) and TransformEnd when its transition is over.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "statecraft/Fsm.h"

namespace Vanto {
class Camera;
}

namespace Game {

class LWStageTransitionBase : public Vanto::Component {
public:
  static constexpr const char* GlobalCurStageName = "LWGlobalCurStage";

  // Places the camera on `stage` of `totalStage` and sends the stage buttons' code.
  void Init(int stage, int totalStage);
  // Moves to `stage` (clamped to 1..total; the transition runs even when the clamped stage is
  // the current one) and returns the stage now current.
  int Transform(int stage);

  Vanto::Ref<Vanto::Camera> m_Camera;
  float m_Interval = 8.55f;
  int m_CurStage = 0;  // 0 until Init
  int m_TotalStage = 1;
  Statecraft::FsmVariable* m_GlobalCurStage = nullptr;  // none when the package has no such global

protected:
  int CurStage() const { return m_CurStage; }
  virtual void init() {}
  // True when the stage buttons are to be updated at once.
  virtual bool transformLogic() = 0;
  // Moves the camera to the current stage and shows the stage buttons again (switch bit).
  void updateCamera();
  // Sends the stage buttons' code: -1 one stage, 0 first, 1 middle, 2 last.
  void updateGUIStageBtn();

private:
  void setCurStage(int stage);
};

class LWStageTransitionDefault : public LWStageTransitionBase {
protected:
  bool transformLogic() override;
};

class LWStageTransitionStatecraft : public LWStageTransitionBase {
public:
  static constexpr const char* StartStateName = "StartStageTransform";

  LWStageTransitionStatecraft();
  // Called by the level's machine (through its message or a call list) during its transition.
  void TransformMiddle();
  void TransformEnd() {}

  Vanto::Ref<Statecraft::Fsm> m_StatecraftFSM;

protected:
  void init() override;
  bool transformLogic() override;
};

}  // namespace Game
