// Base of every panel controller: a plain object created once at launch and kept by the UI
// manager for the whole run. It owns the panel's state flags and the user data handed to it.
#pragma once

#include "engine/core/Boxed.h"

namespace Vanto {
class Stagebit;
}

namespace Kordo {

class KDUIBaseView;

class KDUIBaseCtrl {
public:
  virtual ~KDUIBaseCtrl() = default;

  virtual void CreateUI() {}
  virtual void DestoryUI() {}
  // False when the view is not loaded yet (the manager then asks for a load).
  virtual bool Show() { return false; }
  virtual void Hide() {}
  // Adopts a view placed in a scene.
  virtual void Link(Vanto::Stagebit* /*go*/) {}
  // True when the view is this controller's current view.
  virtual bool CompareView(const KDUIBaseView* /*view*/) const { return false; }

  bool IsShow() const { return m_isShow || m_isLogicShow; }
  bool IsLogicShow() const { return m_isLogicShow; }
  bool IsUIRelationShip() const { return m_isUIRelationShip; }
  const Vanto::Boxed& UserData() const { return m_userData; }
  void UserData(Vanto::Boxed data) { m_userData = std::move(data); }

protected:
  bool m_isShow = false;
  bool m_isLogicShow = false;
  bool m_isLoadingRes = false;
  bool m_isUIRelationShip = false;
  Vanto::Boxed m_userData;
};

}  // namespace Kordo
