/*
 * Connects the settings pop-up's controls to the music volume, the saved user data and the level
 * and panel changes. showed() loads the saved volume into the slider; from then on each slider
 * report goes to the audio manager, the mute indicator and the user data in memory, and marks the
 * data unsaved. hided() and destoryed() then request the save if the mark is set.
 */
#include "game/panels/SetUpPanelCtrl.h"

#include "engine/core/Stagebit.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/ui/KDUIEvent.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/UIConfig.h"
#include "game/panels/TipPanel.h"

namespace Game {

namespace {

using Click = Vanto::Delegate<void()>;

void Listen(const Vanto::Ref<Kordo::KDButtonScale>& btn, const Click& click) {
  if (Kordo::KDButtonScale* b = btn.Get()) b->onClick += click;
}

}  // namespace

void SetUpPanelCtrl::created() {
  SetUpPanel* view = View();
  if (Vanto::Slider* slider = view->SoundSlider.Get())
    slider->onValueChanged += Vanto::Delegate<void(float)>::From<&SetUpPanelCtrl::onSoundValueChanged>(this);
  Listen(view->ReplayBtn, Click::From<&SetUpPanelCtrl::onClickReplay>(this));
  Listen(view->HomeBtn, Click::From<&SetUpPanelCtrl::onClickHome>(this));
  Listen(view->HelpBtn, Click::From<&SetUpPanelCtrl::onClickHelp>(this));
  Listen(view->AnswerBtn, Click::From<&SetUpPanelCtrl::onClickAnswer>(this));
}

void SetUpPanelCtrl::showed() {
  SetUpPanel* view = View();
  m_soundDirty = false;
  const auto& user = LWUserDataManager::SP();
  // Set here as well as in onSoundValueChanged(), because a slider that already stands at the
  // saved volume reports nothing.
  if (Kordo::KDButtonToggle* toggle = view->SoundToggle.Get()) toggle->isDisable(user.IsSound());
  // A value that differs from the slider's reports itself at once, like a drag would.
  if (Vanto::Slider* slider = view->SoundSlider.Get()) slider->Value(float(user.SoundVolume()) / 100.0f);
  PopIn(view->Box.Get());
}

void SetUpPanelCtrl::hided() { saveIfDirty(); }

// Covers a panel that goes without being hidden first.
void SetUpPanelCtrl::destoryed() { saveIfDirty(); }

void SetUpPanelCtrl::saveIfDirty() const {
  if (m_soundDirty) Kordo::KDExecuteMgr::SP().ExecuteHandler(LWExecuteTag::SaveUserData);
}

// The slider's value becomes a whole percentage, cut off rather than rounded: 0.5 gives 50, while
// 0.005 gives 0 and so counts as muted.
void SetUpPanelCtrl::onSoundValueChanged(float value) {
  m_soundDirty = true;
  // A hair over the float's value, so a saved volume read back through the slider (29 as
  // 0.29f) truncates to itself instead of drifting down one a show.
  m_volume = int(double(value) * 100.0 + 1e-4);
  if (Kordo::KDAudioManager::HasSP()) Kordo::KDAudioManager::SP().MusicVolume(m_volume);
  if (SetUpPanel* view = View())
    if (Kordo::KDButtonToggle* toggle = view->SoundToggle.Get()) toggle->isDisable(m_volume <= 0);
  auto& user = LWUserDataManager::SP();
  user.SoundVolume(m_volume);
  // IsSound holds the muted state: true at volume 0, which is how showed() reads it for the
  // indicator.
  user.IsSound(m_volume <= 0);
}

void SetUpPanelCtrl::onClickReplay() { LevelManager::SP().ResetLevel(); }

void SetUpPanelCtrl::onClickHome() { Kordo::KDDirector::SP().LoadScene(HomeScene); }

// Sends no hide for the settings panel, which stays open under the guide; onClickAnswer() swaps
// the panels instead.
void SetUpPanelCtrl::onClickHelp() {
  Kordo::KDEventManager::SP().ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{LWUIConfig::GuidePanel});
}

void SetUpPanelCtrl::onClickAnswer() {
  auto& bus = Kordo::KDEventManager::SP();
  bus.ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{LWUIConfig::TipPanel});
  bus.ExecuteEvent(Kordo::KDUIEvent::UIHide, Kordo::KDEventArgs{LWUIConfig::SetUpPanel});
}

}  // namespace Game
