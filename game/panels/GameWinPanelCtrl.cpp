// The win panel's controller and the steps both end-of-level panels share.
#include "game/panels/GameWinPanelCtrl.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDDirector.h"
#include "framework/ui/KDUIEvent.h"
#include "game/ads/LWADSManager.h"
#include "game/launch/LevelManager.h"

namespace Game {

namespace {

using Click = Vanto::Delegate<void()>;

void Listen(const Vanto::Ref<Kordo::KDButtonScale>& btn, const Click& click) {
  if (Kordo::KDButtonScale* b = btn.Get()) b->onClick += click;
}

// Tries the object itself as a renderer or image first, then, if it is a stagebit, the components
// on it; a sprite renderer wins over an image. A null object fails each cast and gives null.
std::shared_ptr<Vanto::Sprite> SpriteOn(Vanto::Object* o) {
  if (auto* r = dynamic_cast<Vanto::SpriteRenderer*>(o)) return r->sprite();
  if (auto* i = dynamic_cast<Vanto::Image*>(o)) return i->GetSprite();
  auto* s = dynamic_cast<Vanto::Stagebit*>(o);
  if (!s) return nullptr;
  if (auto* r = s->GetComponent<Vanto::SpriteRenderer>()) return r->sprite();
  if (auto* i = s->GetComponent<Vanto::Image>()) return i->GetSprite();
  return nullptr;
}

}  // namespace

std::shared_ptr<Vanto::Sprite> GameEndPanel::PictureOf(const Vanto::Boxed& data) {
  switch (data.GetKind()) {
    case Vanto::Boxed::Kind::String: {
      const std::string& path = data.AsString();
      // An empty path counts as no picture, without the warning a wrong path gets.
      if (path.empty()) return nullptr;
      if (!Vanto::Resources::Exists<Vanto::Sprite>(path)) {
        Vanto::Debug::LogWarning("end panel: there is no sprite \"" + path + "\"; the panel's own picture shows");
        return nullptr;
      }
      return Vanto::Resources::Load<Vanto::Sprite>(path);
    }
    case Vanto::Boxed::Kind::Record:
      // A record that is not a sprite is treated as no picture, so bad user data costs the picture
      // and not the panel.
      try {
        return data.AsRecord<Vanto::Sprite>();
      } catch (const Vanto::ArgumentError&) {
        return nullptr;
      }
    case Vanto::Boxed::Kind::Object:
      return SpriteOn(data.AsObject());  // null once the object is gone
    default:
      return nullptr;
  }
}

// Data that yields a sprite wins, then the fallback. With neither, the image is switched off; a
// later call that finds one switches it on again.
void GameEndPanel::ShowPicture(Vanto::Image* image, const Vanto::Boxed& data,
                               const std::shared_ptr<Vanto::Sprite>& fallback) {
  if (!image) return;
  std::shared_ptr<Vanto::Sprite> picture = PictureOf(data);
  if (!picture) picture = fallback;
  image->Enabled(picture != nullptr);
  if (picture) image->SetSprite(picture);
}

void GameEndPanel::SwapBannerForRect() {
  LWADSManager::HideBanner(LWADSManager::BannerAdsID);
  LWADSManager::ShowBanner(LWADSManager::RectAdsID);
}

void GameEndPanel::PlayOnce(const Vanto::AssetRef<Vanto::AudioClip>& clip) {
  // Silent when the template has no clip or there is no audio manager.
  if (clip && Kordo::KDAudioManager::HasSP()) Kordo::KDAudioManager::SP().PlaySound(clip.Shared(), false);
}

// Takes the id by value: the coroutine keeps its own copy and needs neither the controller nor the
// view after the wait.
Vanto::Routine GameEndPanel::DestroyAtEndOfFrame(int uiid) {
  // Gives the button handler that started this time to return before its panel is destroyed.
  co_await Vanto::WaitEndOfFrame{};
  Kordo::KDEventManager::SP().ExecuteEvent(Kordo::KDUIEvent::UIDestory, Kordo::KDEventArgs{uiid});
}

void GameWinPanelCtrl::created() {
  m_closing = false;
  GameWinPanel* view = View();
  Listen(view->HomeBtn, Click::From<&GameWinPanelCtrl::onClickHome>(this));
  Listen(view->NextBtn, Click::From<&GameWinPanelCtrl::onClickNext>(this));
  Listen(view->ResetBtn, Click::From<&GameWinPanelCtrl::onClickReset>(this));
}

// The order matters for the user data: ShowPicture() reads it before the last line clears it.
void GameWinPanelCtrl::showed() {
  KDUICtrlTemplate::showed();
  GameWinPanel* view = View();
  GameEndPanel::ShowPicture(view->TagImg.Get(), UserData(), view->DefaultSprite);
  GameEndPanel::SwapBannerForRect();
  GameEndPanel::PlayOnce(view->audioClip);
  // A later show without a picture of its own falls back to the template's.
  UserData(Vanto::Boxed());
}

void GameWinPanelCtrl::destoryed() {
  LWADSManager::HideBanner(LWADSManager::RectAdsID);
  m_closing = false;
}

// Test and set in one step. The first press gets true and may act; a later one gets false until
// created() or destoryed() resets the flag.
bool GameWinPanelCtrl::pick() {
  if (m_closing) return false;
  m_closing = true;
  return true;
}

// The three choices follow one pattern: pick() comes first, so a refused press starts neither a
// scene change nor a second destruction.
void GameWinPanelCtrl::onClickHome() {
  if (!pick()) return;
  LevelManager::SP().BackLevelScene();
  delayClose();
}

void GameWinPanelCtrl::onClickNext() {
  if (!pick()) return;
  LevelManager::SP().NextLevel();
  delayClose();
}

void GameWinPanelCtrl::onClickReset() {
  if (!pick()) return;
  LevelManager::SP().ResetLevel();
  delayClose();
}

void GameWinPanelCtrl::delayClose() { Kordo::KDDirector::SP().StartRoutine(GameEndPanel::DestroyAtEndOfFrame(m_uivo.UIID)); }

}  // namespace Game
