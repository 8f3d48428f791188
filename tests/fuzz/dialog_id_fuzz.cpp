// Button messages of native dialogs carry the dialog's id as text: a text answers the one open
// dialog it names, or none, and never throws.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "framework/ads/KDDialogManager.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VantoFuzz::GameApp();
  Kordo::KDDialogManager& m = Kordo::KDDialogManager::SP();
  static std::shared_ptr<Kordo::KDNativeDialog> open;
  if (!open || !m.IsOpen(open->ID)) open = m.ShowDialog("Title", "Message");
  const int id = open->ID;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (size % 2) m.OnSubmit(text);
  else m.OnCancel(text);
  if (!m.IsOpen(id)) {
    // Answered: the text must have named it.
    errno = 0;
    char* end = nullptr;
    const long named = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || named != id) std::abort();
  } else if (text == std::to_string(id)) {
    std::abort();
  }
  VantoFuzz::EndInput();
  return 0;
}
