#include "framework/ads/KDDialogManager.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "framework/ads/KDPluginSDKMgr.h"
#include "framework/core/Loom.h"

namespace Kordo {

namespace {

Vanto::RegisterComponent<KDDialogManager> reg("KDDialogManager");

// A decimal int, surrounding blanks and a leading sign allowed; none for anything else.
std::optional<int> parseId(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

void KDNativeDialog::onClose(bool b) {
  KDDialogHandle h = Handle;
  Handle = {};
  if (h) h(b);
}

void KDNativeDialog::Destroy() {
  if (ID != -1) KDDialogManager::SP().DissmissDialog(ID);
}

KDDialogManager& KDDialogManager::SP() {
  static Vanto::Ref<KDDialogManager> current;
  if (KDDialogManager* m = current.Get()) return *m;
  Vanto::Stagebit* go = Vanto::Stagebit::Create(ObjectName);
  auto* m = go->AddComponent<KDDialogManager>();
  go->Hidden(true);
  Vanto::Stagebit::DontDestroyOnLoad(go);
  current = m;
  // Native answers may come from a plugin thread; they travel through the main-thread queue.
  Loom::Initialize();
  return *m;
}

KDDialogManager::KDDialogManager() {
  RegisterMessage("OnSubmit", &KDDialogManager::OnSubmit);
  RegisterMessage("OnCancel", &KDDialogManager::OnCancel);
}

std::shared_ptr<KDNativeDialog> KDDialogManager::show(std::shared_ptr<KDNativeDialog> dialog, const char* method,
                                                      std::vector<std::string> texts) {
  KDPluginArgs args(texts.begin(), texts.end());
  const int id = KDPluginInt(KDPluginSDKMgr::Bridge()->CallStatic(DialogClass, method, KDPluginType::Int, args), -1);
  if (id == -1) {
    // Never on screen, so no button message will come: filed under -1 it would wait for ever
    // and the next such dialog would take its place. The caller hears "closed" now instead.
    Vanto::Debug::LogWarning(std::string("KDDialogManager: the native side did not show the dialog \"") + dialog->Msg +
                             "\" (" + method + " gave no id); it answers as cancelled");
    dialog->onClose(false);
    return dialog;
  }
  dialog->ID = id;
  if (auto old = _delegates.find(id); old != _delegates.end()) {
    // A reused id would drop the open dialog's handle without an answer.
    Vanto::Debug::LogWarning("KDDialogManager: the native side gave id " + std::to_string(id) +
                             " again; the dialog that had it answers as cancelled");
    auto replaced = old->second;
    _delegates.erase(old);
    replaced->onClose(false);
  }
  _delegates[id] = dialog;
  return dialog;
}

std::shared_ptr<KDNativeDialog> KDDialogManager::ShowDialog(const std::string& title, const std::string& msg,
                                                            KDDialogHandle handle) {
  return show(std::make_shared<KDNativeDialog>(title, msg, "", handle), "KDShowDialog", {title, msg});
}

std::shared_ptr<KDNativeDialog> KDDialogManager::ShowDialogClose(const std::string& title, const std::string& msg,
                                                                 const std::string& close, KDDialogHandle handle) {
  return show(std::make_shared<KDNativeDialog>(title, msg, close, handle), "KDShowDialogClose", {title, msg, close});
}

std::shared_ptr<KDNativeDialog> KDDialogManager::ShowDialogOK(const std::string& title, const std::string& msg,
                                                              const std::string& ok, const std::string& close,
                                                              KDDialogHandle handle) {
  return show(std::make_shared<KDNativeDialog>(title, msg, close, handle), "KDShowDialogOK", {title, msg, ok, close});
}

void KDDialogManager::DissmissDialog(int id) {
  KDPluginSDKMgr::Bridge()->CallStatic(DialogClass, "KDDissmissDialog", KDPluginType::Void, {id});
  auto it = _delegates.find(id);
  if (it == _delegates.end()) {
    Vanto::Debug::LogWarning("undefined id:" + std::to_string(id));
    return;
  }
  auto dialog = it->second;
  _delegates.erase(it);
  dialog->onClose(false);
}

void KDDialogManager::OnSubmit(std::string idText) { answer(idText, true); }
void KDDialogManager::OnCancel(std::string idText) { answer(idText, false); }

void KDDialogManager::answer(const std::string& idText, bool submit) {
  const auto id = parseId(idText);
  auto it = id ? _delegates.find(*id) : _delegates.end();
  if (it == _delegates.end()) {
    Vanto::Debug::LogWarning("undefined id:" + idText);
    return;
  }
  // Out of the table before the handle runs, so a handle that opens or answers dialogs sees
  // a consistent table.
  auto dialog = it->second;
  _delegates.erase(it);
  dialog->onClose(submit);
}

}  // namespace Kordo
