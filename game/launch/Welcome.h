// The title scene: start, the introductory level again, and the sound switch.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/ui/KDButtonToggle.h"

namespace Game {

class Welcome : public Vanto::Component {
public:
  static constexpr const char* StageSceneName = "StageScene";
  static constexpr const char* IntroSceneName = "Level0";
  static constexpr int SoundOnVolume = 60;

  Welcome();

  void Start() override;
  void OnDestroy() override;
  void Fields(Vanto::FieldVisitor& v) override;

  void ClickStart();
  void ClickOpen();

  Vanto::Ref<Kordo::KDButtonToggle> m_SoundToggle;

private:
  // b: the toggle now shows sound off.
  void onClickSound(bool b);
};

}  // namespace Game
