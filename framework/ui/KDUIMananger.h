// The UI manager: keeps one controller per UI id and turns the UI events of the bus into calls
// of that controller. It is created on first access and lives for the whole run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Boxed.h"
#include "framework/core/KDSingleton.h"

namespace Kordo {

class KDEventManager;
class KDUIBaseCtrl;

class KDUIMananger : public KDSingleton<KDUIMananger> {
public:
  // The manager, subscribed to the current bus. A new bus means a new run (a test's app): the
  // controllers of the old run are dropped and the subscriptions are made on the new bus.
  static KDUIMananger& SP();

  // Throws KeyError when the id already has a controller; the first one stays.
  void RegisterUICtrl(int uiName, std::shared_ptr<KDUIBaseCtrl> ctrl);
  void RemoveUICtrl(int uiName);
  KDUIBaseCtrl* GetUICtrl(int uiName) const;

private:
  friend class KDSingleton<KDUIMananger>;
  KDUIMananger() = default;

  void subscribe(KDEventManager& bus);
  KDUIBaseCtrl* ctrlOf(const std::vector<Vanto::Boxed>& args) const;
  void onCreate(const std::string& tag, const std::vector<Vanto::Boxed>& args);
  void onShow(const std::string& tag, const std::vector<Vanto::Boxed>& args);
  void onHide(const std::string& tag, const std::vector<Vanto::Boxed>& args);
  void onDestory(const std::string& tag, const std::vector<Vanto::Boxed>& args);
  void onDestoryAll(const std::string& tag, const std::vector<Vanto::Boxed>& args);
  void onUserData(const std::string& tag, const std::vector<Vanto::Boxed>& args);

  // Registration order is kept: "UIDestoryAll" walks the controllers in it.
  std::vector<std::pair<int, std::shared_ptr<KDUIBaseCtrl>>> m_UIDics;
  const KDEventManager* m_bus = nullptr;
};

}  // namespace Kordo
