// The generic panel controller. It loads the panel's object template on the first create or
// show, keeps the view while loaded, and runs the notification hooks that panel controllers
// override: created once per load, showed on every show, hided on a hide, destoryed when the
// view goes. Loading is synchronous; the show that asked for it completes through a nested
// "KDUIShow" sent at the end of the load.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Stagebit.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUIBaseCtrl.h"
#include "framework/ui/KDUIBaseView.h"
#include "framework/ui/KDUIEvent.h"
#include "framework/ui/KDUIVo.h"

namespace Kordo {

template <class TUIView>
class KDUICtrlTemplate : public KDUIBaseCtrl {
  static_assert(std::is_base_of_v<KDUIBaseView, TUIView>, "a panel view derives from KDUIBaseView");

public:
  explicit KDUICtrlTemplate(KDUIVo vo) : m_uivo(std::move(vo)) {
    m_isShow = false;
    m_isLogicShow = false;
    m_isLoadingRes = false;
    m_isUIRelationShip = true;
  }

  void CreateUI() override {
    reapLostView();
    if (m_isLoadingRes || IsUILoaded()) return;
    loadUI();
  }

  void DestoryUI() override {
    reapLostView();
    TUIView* view = m_view.Get();
    if (!view) return;
    KDEventManager::SP().ExecuteEvent(KDUIEvent::UIRemoveCanvas, KDEventArgs{Vanto::Boxed(view)});
    view->CtrlDestroy();
    destoryed();
    clearState();
    Vanto::Object::Destroy(view->GetStagebit());
  }

  bool Show() override {
    reapLostView();
    m_isLogicShow = true;
    TUIView* view = m_view.Get();
    if (m_isLoadingRes || !view) return false;
    m_isShow = true;
    view->Show();
    showed();
    return true;
  }

  void Hide() override {
    m_isShow = false;
    m_isLogicShow = false;
    hided();
    if (TUIView* view = m_view.Get()) view->Hide();
  }

  void Link(Vanto::Stagebit* go) override {
    TUIView* view = go ? go->GetComponent<TUIView>() : nullptr;
    if (!view) {
      Vanto::Debug::LogError("UI " + std::to_string(m_uivo.UIID) + ": the linked object \"" +
                             (go ? go->Name() : std::string("(none)")) + "\" has no view of this panel");
      return;
    }
    reapLostView();
    if (TUIView* old = m_view.Get(); old && old != view) DestoryUI();
    m_isLoadingRes = false;
    m_isShow = true;
    m_isLogicShow = true;
    m_view = view;
    m_viewHeld = true;
    view->Init(this, m_uivo);
    created();
  }

  bool CompareView(const KDUIBaseView* view) const override { return view && m_view.Get() == view; }

  bool IsUILoaded() const { return m_view.Get() != nullptr; }
  TUIView* View() const { return m_view.Get(); }
  const KDUIVo& Vo() const { return m_uivo; }

  virtual void clickCloseUI() { KDEventManager::SP().ExecuteEvent(KDUIEvent::UIHide, KDEventArgs{Vanto::Boxed(m_uivo.UIID)}); }

protected:
  virtual void created() {}
  virtual void destoryed() {}
  virtual void showed() {}
  virtual void hided() {}

  virtual void loadUI() {
    m_isLoadingRes = true;
    std::shared_ptr<Vanto::TemplateAsset> viewTemplate;
    if (Vanto::Resources::Exists<Vanto::TemplateAsset>(m_uivo.Url))
      viewTemplate = Vanto::Resources::Load<Vanto::TemplateAsset>(m_uivo.Url);
    if (!viewTemplate) {
      failLoad("there is no panel template \"" + m_uivo.Url + "\"");
      return;
    }
    loadOver(viewTemplate);
  }

  KDUIVo m_uivo;
  Vanto::Ref<TUIView> m_view;

private:
  bool m_viewHeld = false;

private:
  void loadOver(const std::shared_ptr<Vanto::TemplateAsset>& /*viewTemplate*/) {
    m_isLoadingRes = false;
    // The asset is cached: instantiating by path builds from the one just loaded.
    Vanto::Stagebit* go = Vanto::Instantiate(m_uivo.Url);
    TUIView* view = go ? go->GetComponent<TUIView>() : nullptr;
    if (!view) {
      if (go) Vanto::Object::Destroy(go);
      failLoad("the root of panel template \"" + m_uivo.Url + "\" carries no view of this panel");
      return;
    }
    m_view = view;
    m_viewHeld = true;
    view->Init(this, m_uivo);
    created();
    if (m_isLogicShow) KDEventManager::SP().ExecuteEvent(KDUIEvent::UIShow, KDEventArgs{Vanto::Boxed(m_uivo.UIID)});
  }

  // A panel that cannot load stays not loaded, so a later request tries again.
  void failLoad(const std::string& why) {
    clearState();
    Vanto::Debug::LogError("UI " + std::to_string(m_uivo.UIID) + ": " + why + "; the panel is not loaded");
  }

  // A view whose object was freed without ever being awake (an inactive root) cannot report
  // its own destruction; treat it as destroyed when it is next needed.
  void reapLostView() {
    if (!m_viewHeld || m_view.Get()) return;
    destoryed();
    clearState();
  }

  void clearState() {
    m_view = nullptr;
    m_viewHeld = false;
    m_isShow = false;
    m_isLogicShow = false;
    m_isLoadingRes = false;
    m_userData = Vanto::Boxed();
  }
};

}  // namespace Kordo
