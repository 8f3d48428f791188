/*
 * Hands the object it sits on to the controller registered under UIID, once, in Awake. The
 * controller must therefore be registered before the object is created; if it is not, an error is
 * logged and this component does not try again.
 */
#include "framework/ui/KDUILink.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "framework/ui/KDUIBaseCtrl.h"
#include "framework/ui/KDUIMananger.h"

namespace Kordo {

static Vanto::RegisterComponent<KDUILink> registerLink("KDUILink");

namespace {
// Walks up the parents and puts each name in front, giving a path such as "Root/Menu/Panel".
std::string pathOf(const Vanto::Stagebit* go) {
  std::string path = go->Name();
  for (Vanto::Transform* p = go->GetTransform()->Parent(); p; p = p->Parent()) path = p->GetStagebit()->Name() + "/" + path;
  return path;
}
}  // namespace

void KDUILink::Fields(Vanto::FieldVisitor& v) { v("UIID", UIID); }

void KDUILink::Awake() {
  KDUIBaseCtrl* ctrl = KDUIMananger::SP().GetUICtrl(UIID);
  if (!ctrl) {
    Vanto::Debug::LogError("KDUILink: no controller is registered for UI id " + std::to_string(UIID) + " (object \"" +
                           pathOf(GetStagebit()) + "\"); the panel is not linked");
    return;
  }
  ctrl->Link(GetStagebit());
}

}  // namespace Kordo
