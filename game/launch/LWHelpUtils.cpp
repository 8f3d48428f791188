#include "game/launch/LWHelpUtils.h"

#include "engine/ui/RectTransform.h"
#include "statecraft/Fsm.h"

#include <cctype>
#include <vector>

#include "engine/core/Platform.h"

namespace Game {
namespace {

// Lower-case parts of a locale name, split at '-', '_' and '.' (so "zh_TW.UTF-8" works).
std::vector<std::string> Parts(std::string_view locale) {
  std::vector<std::string> parts(1);
  for (char c : locale) {
    if (c == '-' || c == '_' || c == '.' || c == '@') {
      parts.emplace_back();
      continue;
    }
    parts.back().push_back(char(std::tolower(static_cast<unsigned char>(c))));
  }
  return parts;
}

}  // namespace

std::string LWHelpUtils::LanguageKeyOf(std::string_view locale) {
  const std::vector<std::string> parts = Parts(locale);
  const std::string& lang = parts[0];
  if (lang == "ja" || lang == "jp" || lang == "japanese") return LangJp;
  if (lang == "ko" || lang == "korean") return LangKo;
  if (lang == "zh" || lang == "chinese") {
    // Traditional script, or a region that writes it, unless the script is given as simplified.
    bool traditional = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      const std::string& p = parts[i];
      if (p == "hans" || p == "cn" || p == "sg" || p == "simplified") return LangZhCn;
      if (p == "hant" || p == "tw" || p == "hk" || p == "mo" || p == "traditional") traditional = true;
    }
    return traditional ? LangZhHk : LangZhCn;
  }
  return LangEn;
}

std::string LWHelpUtils::SystemLanguage() { return LanguageKeyOf(Vanto::Application::SystemLanguage()); }

Vanto::Ref<Vanto::RectTransform> LWHelpUtils::ItemDragLayer;

void LWHelpUtils::ChangeFSMState(Statecraft::Fsm* machine, std::string_view stateName) {
  if (!machine) return;
  if (machine->Initialised()) machine->SetState(stateName);
  else machine->StartState(stateName);
}

}  // namespace Game
