// Small helpers shared by the game. The language key indexes every per-language text of the
// tables: "en", "jp", "ko", "zh-cn", "zh-hk".
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Language.h"
#include "engine/core/Object.h"

namespace Vanto {
class RectTransform;
}
namespace Statecraft {
class Fsm;
}

namespace Game {

class LWHelpUtils {
public:
  static constexpr int StageVisbleBox_Switch_Mask = 1;
  static constexpr int StageVisbleBox_Camera_Mask = 2;

  static constexpr const char* LangEn = Vanto::Language::En;
  static constexpr const char* LangJp = Vanto::Language::Jp;
  static constexpr const char* LangKo = Vanto::Language::Ko;
  static constexpr const char* LangZhCn = Vanto::Language::ZhCn;
  static constexpr const char* LangZhHk = Vanto::Language::ZhHk;

  // The language key of the device language (Vanto::Language::SystemKey).
  static std::string SystemLanguage();
  // The language key of a locale name (Vanto::Language::KeyOf).
  static std::string LanguageKeyOf(std::string_view locale);

  // The UI rectangle into which dragged bag items are moved; the HUD sets it while it is shown.
  static Vanto::Ref<Vanto::RectTransform> ItemDragLayer;

  // Switches an initialised machine to the named state now; a machine that has not started yet
  // gets it as its start state. ArgumentError for an unknown state; none does nothing.
  static void ChangeFSMState(Statecraft::Fsm* machine, std::string_view stateName);
};

}  // namespace Game
