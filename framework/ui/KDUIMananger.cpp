/*
 * Routes the UI events of the bus to panel controllers. SP subscribes the handlers to the current
 * bus, each handler finds its controller through the id in the first argument, and the controller
 * does the loading, showing and hiding. Events with an unknown id or without an integer one are
 * ignored. Since subscribing happens only inside SP, it has to be called once after a bus exists
 * before UI events have any effect.
 */
#include "framework/ui/KDUIMananger.h"

#include "engine/core/Errors.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUIBaseCtrl.h"
#include "framework/ui/KDUIEvent.h"

namespace Kordo {

KDUIMananger& KDUIMananger::SP() {
  KDUIMananger& self = KDSingleton<KDUIMananger>::SP();
  // While there is no bus the manager is returned as it is, and a later call makes the
  // subscriptions.
  if (KDEventManager::HasSP() && &KDEventManager::SP() != self.m_bus) self.subscribe(KDEventManager::SP());
  return self;
}

void KDUIMananger::subscribe(KDEventManager& bus) {
  m_UIDics.clear();
  m_bus = &bus;
  bus.AddEvent(KDUIEvent::UICreate, KDEventHandler::From<&KDUIMananger::onCreate>(this), this);
  bus.AddEvent(KDUIEvent::UIShow, KDEventHandler::From<&KDUIMananger::onShow>(this), this);
  bus.AddEvent(KDUIEvent::UIHide, KDEventHandler::From<&KDUIMananger::onHide>(this), this);
  bus.AddEvent(KDUIEvent::UIDestory, KDEventHandler::From<&KDUIMananger::onDestory>(this), this);
  bus.AddEvent(KDUIEvent::UIDestoryAll, KDEventHandler::From<&KDUIMananger::onDestoryAll>(this), this);
  bus.AddEvent(KDUIEvent::UIUserData, KDEventHandler::From<&KDUIMananger::onUserData>(this), this);
}

void KDUIMananger::RegisterUICtrl(int uiName, std::shared_ptr<KDUIBaseCtrl> ctrl) {
  if (GetUICtrl(uiName))
    throw Vanto::KeyError("KDUIMananger: UI id " + std::to_string(uiName) + " already has a controller");
  m_UIDics.emplace_back(uiName, std::move(ctrl));
}

void KDUIMananger::RemoveUICtrl(int uiName) {
  for (auto it = m_UIDics.begin(); it != m_UIDics.end(); ++it) {
    if (it->first != uiName) continue;
    std::shared_ptr<KDUIBaseCtrl> ctrl = it->second;  // alive through its own DestoryUI
    ctrl->DestoryUI();
    // Erases by controller and not through `it`, because DestoryUI may have changed the list and
    // left the iterator invalid. Other ids that share this controller go too.
    std::erase_if(m_UIDics, [&](const auto& e) { return e.second == ctrl; });
    return;
  }
}

KDUIBaseCtrl* KDUIMananger::GetUICtrl(int uiName) const {
  for (auto& [id, ctrl] : m_UIDics)
    if (id == uiName) return ctrl.get();
  return nullptr;
}

KDUIBaseCtrl* KDUIMananger::ctrlOf(const std::vector<Vanto::Boxed>& args) const {
  // The kind is checked first, so that AsInt is reached only for an integer.
  if (args.empty() || args[0].GetKind() != Vanto::Boxed::Kind::Int) return nullptr;
  return GetUICtrl(args[0].AsInt());
}

void KDUIMananger::onCreate(const std::string&, const std::vector<Vanto::Boxed>& args) {
  if (KDUIBaseCtrl* c = ctrlOf(args)) c->CreateUI();
}

void KDUIMananger::onShow(const std::string&, const std::vector<Vanto::Boxed>& args) {
  // Show reports false when it could not show the panel, and CreateUI takes over from there.
  if (KDUIBaseCtrl* c = ctrlOf(args); c && !c->Show()) c->CreateUI();
}

void KDUIMananger::onHide(const std::string&, const std::vector<Vanto::Boxed>& args) {
  if (KDUIBaseCtrl* c = ctrlOf(args); c && c->IsShow()) c->Hide();
}

void KDUIMananger::onDestory(const std::string&, const std::vector<Vanto::Boxed>& args) {
  if (KDUIBaseCtrl* c = ctrlOf(args)) c->DestoryUI();
}

void KDUIMananger::onDestoryAll(const std::string&, const std::vector<Vanto::Boxed>&) {
  // A copy: a hook may register or remove controllers while we walk.
  auto all = m_UIDics;
  // The controllers stay registered, so a later show event still finds them.
  for (auto& [id, ctrl] : all) ctrl->DestoryUI();
}

void KDUIMananger::onUserData(const std::string&, const std::vector<Vanto::Boxed>& args) {
  // An event with only the id passes an empty value on to the controller.
  if (KDUIBaseCtrl* c = ctrlOf(args)) c->UserData(args.size() > 1 ? args[1] : Vanto::Boxed());
}

}  // namespace Kordo
