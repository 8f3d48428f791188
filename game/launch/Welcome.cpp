/*
 * Runs the title scene: the click messages load other scenes, while the sound toggle is set from
 * the saved switch and then reports clicks to onClickSound. That handler passes the new state to
 * both the user data and the audio manager.
 */
#include "game/launch/Welcome.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDExecuteMgr.h"
#include "game/ads/LWADSManager.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/stages/StageSelect.h"

namespace Game {

static Vanto::RegisterComponent<Welcome> registerWelcome("Welcome");

Welcome::Welcome() {
  RegisterMessage("ClickStart", &Welcome::ClickStart);
  RegisterMessage("ClickOpen", &Welcome::ClickOpen);
}

void Welcome::Fields(Vanto::FieldVisitor& v) { v("m_SoundToggle", m_SoundToggle); }

void Welcome::Start() {
  LWADSManager::HideBanner(LWADSManager::BannerAdsID);
  if (auto* toggle = m_SoundToggle.Get()) {
    // The saved state is applied before subscribing, so setting it cannot reach onClickSound.
    toggle->isDisable(LWUserDataManager::SP().IsSound());
    toggle->onClick += Kordo::SButtonToggleEvent::Handler::From<&Welcome::onClickSound>(this);
  }
}

void Welcome::OnDestroy() {
  // The toggle's handler is bound to this object and must not outlive it.
  if (auto* toggle = m_SoundToggle.Get())
    toggle->onClick.Unsubscribe(Kordo::SButtonToggleEvent::Handler::From<&Welcome::onClickSound>(this));
}

void Welcome::ClickStart() { StageSelect::Load(); }

void Welcome::ClickOpen() { Kordo::KDDirector::SP().LoadScene(IntroSceneName); }

void Welcome::onClickSound(bool b) {
  LWUserDataManager& data = LWUserDataManager::SP();
  data.IsSound(b);
  // The flag means sound off: true gives volume 0, false gives 60.
  const int v = b ? 0 : SoundOnVolume;
  Kordo::KDAudioManager::SP().MusicVolume(v);
  Kordo::KDAudioManager::SP().SoundVolume(v);
  data.SoundVolume(v);
  // Saving comes last so that the switch and the volume are both already updated.
  Kordo::KDExecuteMgr::SP().ExecuteHandler(LWExecuteTag::SaveUserData);
}

}  // namespace Game
