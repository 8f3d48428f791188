/*
 * Puts message windows on screen from a template and tracks the ones still open. Show instantiates
 * the template, fills it in and records the notice in a list tied to the running app, which Open
 * then filters. The active flag of the OK button doubles as the closable state, so Close consults
 * the button instead of a separate field.
 */
#include "game/launch/LWNotice.h"

#include <cstdint>

#include "engine/core/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"

namespace Game {

static Vanto::RegisterComponent<LWNotice> registerNotice("LWNotice");

namespace {

// Title and Message return references, so a missing text needs a string that outlives the call.
const std::string& Empty() {
  static const std::string none;
  return none;
}

// The notices of one app: a handle of an earlier app may name an object of this one.
struct Shown {
  std::uint64_t app = 0;
  std::vector<Vanto::Ref<LWNotice>> notices;
};

std::vector<Vanto::Ref<LWNotice>>& ShownInThisApp() {
  static Shown shown;
  const std::uint64_t serial = Vanto::App::Require().Serial();
  // The list empties itself on the first access after the serial changes, so nothing has to reset
  // it when an app ends.
  if (shown.app != serial) {
    shown.app = serial;
    shown.notices.clear();
  }
  return shown.notices;
}

}  // namespace

LWNotice::LWNotice() { RegisterMessage("Close", &LWNotice::Close); }

LWNotice* LWNotice::Show(const std::string& title, const std::string& text, bool closable) {
  if (!Vanto::Resources::Exists<Vanto::TemplateAsset>(TemplatePath)) {
    Vanto::Debug::LogError(std::string("LWNotice: there is no template \"") + TemplatePath + "\"; not shown on screen: " + title +
                           ": " + text);
    return nullptr;
  }
  Vanto::Stagebit* go = Vanto::Instantiate(TemplatePath);
  LWNotice* notice = go ? go->GetComponent<LWNotice>() : nullptr;
  if (!notice) {
    Vanto::Debug::LogError(std::string("LWNotice: the template \"") + TemplatePath + "\" has no LWNotice on its root");
    if (go) Vanto::Object::Destroy(go);
    return nullptr;
  }
  Vanto::Stagebit::DontDestroyOnLoad(go);
  // Each reference is optional. Without a button the notice is not closable, whatever the caller
  // asked for.
  if (Vanto::Text* t = notice->m_Title.Get()) t->SetText(title);
  if (Vanto::Text* t = notice->m_Text.Get()) t->SetText(text);
  if (Vanto::Stagebit* ok = notice->m_OkBtn.Get()) ok->SetActive(closable);
  ShownInThisApp().push_back(notice);
  return notice;
}

std::vector<LWNotice*> LWNotice::Open() {
  std::vector<LWNotice*> out;
  if (!Vanto::App::Current()) return out;
  // A notice can have its destruction requested while its handle still resolves, so both are
  // checked.
  for (const auto& ref : ShownInThisApp())
    if (LWNotice* n = ref.Get(); n && !n->GetStagebit()->IsDestroyRequested()) out.push_back(n);
  return out;
}

const std::string& LWNotice::Title() const {
  const Vanto::Text* t = m_Title.Get();
  return t ? t->GetText() : Empty();
}

const std::string& LWNotice::Message() const {
  const Vanto::Text* t = m_Text.Get();
  return t ? t->GetText() : Empty();
}

bool LWNotice::Closable() const {
  const Vanto::Stagebit* ok = m_OkBtn.Get();
  return ok && ok->ActiveSelf();
}

// A notice shown with closable false ignores this call and stays up.
void LWNotice::Close() {
  if (Closable()) Vanto::Object::Destroy(GetStagebit());
}

void LWNotice::Fields(Vanto::FieldVisitor& v) {
  v("m_Title", m_Title);
  v("m_Text", m_Text);
  v("m_OkBtn", m_OkBtn);
}

}  // namespace Game
