// The component that every level scene carries. It ties the scene to the game: the HUD lives as
// long as the component, "ChangeStage" moves between the stages of a multi-stage level, the
// guide is shown in the first level ever opened, and one frame after "GameOver" the scene is
// cleared except for its main camera (the win or lose panel on the persistent canvas stays).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "game/actions/LWStageTransition.h"
#include "game/launch/UIConfig.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/core/KDEventManager.h"

namespace Game {

class LevelScene : public Vanto::Component {
public:
  // Panel ids of the HUD and the guide in the game's UI registration.
  static inline const int GameUIId = LWUIConfig::GameUI;
  static inline const int GuidePanelId = LWUIConfig::GuidePanel;
  static constexpr const char* KeepTag = "MainCamera";

  int m_TotalStage = 1;
  int m_CurStage = 1;
  Vanto::Ref<LWStageTransitionBase> m_Transition;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Fields(Vanto::FieldVisitor& v) override;

  int CurStage() const { return m_CurStage; }

private:
  void onChangeStage(const std::string& tag, const Kordo::KDEventArgs& args);
  void onGameOver(const std::string& tag, const Kordo::KDEventArgs& args);
  // Clears the scene one frame after the end of the level.
  Vanto::Routine delay();
  void showAds();
};

}  // namespace Game
