// Base of every panel view: the script component on the root of a panel's object template (or
// of a panel placed in a scene). It exists only while the panel is loaded. A view destroyed by
// something else (a scene unload, a parent panel going) resets its controller to not loaded.
#pragma once

#include "engine/core/Component.h"
#include "framework/ui/KDUIVo.h"

namespace Kordo {

class KDUIBaseCtrl;

class KDUIBaseView : public Vanto::Component {
public:
  KDUIBaseView();

  void Init(KDUIBaseCtrl* ctrl, const KDUIVo& vo);
  // Top-level views ask the canvas to adopt them; views inside a parent just activate.
  virtual void Show();
  virtual void Hide();
  // What a panel's close button calls (bound in the template).
  virtual void CloseView();
  void CtrlDestroy() { m_ctrl = nullptr; }

  int Oder() const { return m_Oder; }
  int UIID() const { return m_uiID; }
  KDUIBaseCtrl* Ctrl() const { return m_ctrl; }

  void OnDestroy() override;

protected:
  int m_uiID = 0;
  KDUIBaseCtrl* m_ctrl = nullptr;
  int m_Oder = 0;
};

}  // namespace Kordo
