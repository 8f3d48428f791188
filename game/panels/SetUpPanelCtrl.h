// The settings panel's controller. The slider sets the music volume at once and the saved
// volume in memory; the file is written when the panel hides or goes, and only when the volume
// changed since the panel was shown.
#pragma once

#include "framework/ui/KDUICtrlTemplate.h"
#include "game/panels/SetUpPanel.h"

namespace Game {

class SetUpPanelCtrl : public Kordo::KDUICtrlTemplate<SetUpPanel> {
public:
  static constexpr const char* HomeScene = "Welcome";

  explicit SetUpPanelCtrl(Kordo::KDUIVo vo) : KDUICtrlTemplate(std::move(vo)) {}

  bool SoundDirty() const { return m_soundDirty; }
  int Volume() const { return m_volume; }

protected:
  void created() override;
  void showed() override;
  void hided() override;
  void destoryed() override;

private:
  void onSoundValueChanged(float value);
  void onClickReplay();
  void onClickHome();
  void onClickHelp();
  void onClickAnswer();
  void saveIfDirty() const;

  bool m_soundDirty = false;
  int m_volume = 0;
};

}  // namespace Game
