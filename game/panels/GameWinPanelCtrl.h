// The win panel's controller, and the steps it shares with the lose panel's. On show it puts up
// the level's picture (or the template's), swaps the level's banner for the rectangle
// advertisement and plays the panel's sound; a button picks the way on and closes the panel at
// the end of that frame, so the next win loads a fresh one. `destoryed` and `delayClose` keep
// the spellings the rest of the game uses.
#pragma once

#include <memory>

#include "engine/core/Boxed.h"
#include "engine/core/Routine.h"
#include "framework/ui/KDUICtrlTemplate.h"
#include "game/panels/GameWinPanel.h"

namespace Vanto {
class Image;
class Sprite;
}  // namespace Vanto

namespace Game {

// What the win and lose panels do alike.
struct GameEndPanel {
  // The picture handed as user data: a sprite's asset path, a sprite record, or an object that
  // shows one (a sprite renderer, a UI image, or an object carrying either); null otherwise.
  static std::shared_ptr<Vanto::Sprite> PictureOf(const Vanto::Boxed& data);
  // The chosen picture on the image, or the image switched off when there is none.
  static void ShowPicture(Vanto::Image* image, const Vanto::Boxed& data, const std::shared_ptr<Vanto::Sprite>& fallback);
  static void SwapBannerForRect();
  static void PlayOnce(const Vanto::AssetRef<Vanto::AudioClip>& clip);
  // Waits for the end of this frame, then asks for the panel's destruction; run on the
  // director, it outlives the level scene.
  static Vanto::Routine DestroyAtEndOfFrame(int uiid);
};

class GameWinPanelCtrl : public Kordo::KDUICtrlTemplate<GameWinPanel> {
public:
  explicit GameWinPanelCtrl(Kordo::KDUIVo vo) : KDUICtrlTemplate(std::move(vo)) {}

  // True from the press that picked a way on until the panel is gone.
  bool Closing() const { return m_closing; }

protected:
  void created() override;
  void showed() override;
  void destoryed() override;

private:
  void onClickHome();
  void onClickNext();
  void onClickReset();
  // A way on is picked once: a second press before the panel goes would open a second scene.
  bool pick();
  void delayClose();

  bool m_closing = false;
};

}  // namespace Game
