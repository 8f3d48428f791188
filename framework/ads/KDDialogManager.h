// The device's own alert dialogs. Each open dialog is known by the id the native side returned;
// the native side answers with the messages "OnSubmit" / "OnCancel" (the id in decimal) sent to
// the hidden persistent object "KDDialogManager". A dialog the native side could not show (it
// gave no id) answers its handle at once as cancelled, with a warning, and is never open.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"

namespace Kordo {

using KDDialogHandle = Vanto::Delegate<void(bool)>;

class KDNativeDialog {
public:
  KDNativeDialog(std::string title, std::string msg, std::string close, KDDialogHandle handle)
      : Title(std::move(title)), Msg(std::move(msg)), Close(std::move(close)), Handle(handle) {}

  int ID = -1;
  std::string Title, Msg, Close, Ok;
  KDDialogHandle Handle;

  // Answers at most once: the handle is dropped after the call.
  void onClose(bool b);
  // Closes the dialog from the game side (once it has a native id).
  void Destroy();
};

class KDDialogManager : public Vanto::Component {
public:
  static constexpr const char* ObjectName = "KDDialogManager";
  static constexpr const char* DialogClass = "com.velmora.kdnative.dialog.KDDialogManager";

  // The manager of the running app, made on first use (and again if its object was destroyed).
  static KDDialogManager& SP();

  KDDialogManager();

  std::shared_ptr<KDNativeDialog> ShowDialog(const std::string& title, const std::string& msg,
                                             KDDialogHandle handle = {});
  std::shared_ptr<KDNativeDialog> ShowDialogClose(const std::string& title, const std::string& msg,
                                                  const std::string& close, KDDialogHandle handle = {});
  std::shared_ptr<KDNativeDialog> ShowDialogOK(const std::string& title, const std::string& msg,
                                               const std::string& ok, const std::string& close,
                                               KDDialogHandle handle = {});
  void DissmissDialog(int id);

  // Native button messages; idText is the id in decimal.
  void OnSubmit(std::string idText);
  void OnCancel(std::string idText);

  bool IsOpen(int id) const { return _delegates.count(id) != 0; }
  std::size_t OpenCount() const { return _delegates.size(); }

private:
  std::shared_ptr<KDNativeDialog> show(std::shared_ptr<KDNativeDialog> dialog, const char* method,
                                       std::vector<std::string> texts);
  void answer(const std::string& idText, bool submit);

  std::map<int, std::shared_ptr<KDNativeDialog>> _delegates;
};

}  // namespace Kordo
