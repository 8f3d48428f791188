// Small helpers shared by the game. The language key indexes every per-language text of the
// tables: "en", "jp", "ko", "zh-cn", "zh-hk".
#pragma once

#include <string>
#include <string_view>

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

  static constexpr const char* LangEn = "en";
  static constexpr const char* LangJp = "jp";
  static constexpr const char* LangKo = "ko";
  static constexpr const char* LangZhCn = "zh-cn";
  static constexpr const char* LangZhHk = "zh-hk";

  // The language key of the device language.
  static std::string SystemLanguage();
  // The language key of a locale name such as "ja", "zh-Hans", "zh_TW", "ko-KR"; anything not
  // Japanese, Korean or Chinese is "en".
  static std::string LanguageKeyOf(std::string_view locale);

  // The UI rectangle into which dragged bag items are moved; the HUD sets it while it is shown.
  static Vanto::Ref<Vanto::RectTransform> ItemDragLayer;

  // Switches an initialised machine to the named state now; a machine that has not started yet
  // gets it as its start state. ArgumentError for an unknown state; none does nothing.
  static void ChangeFSMState(Statecraft::Fsm* machine, std::string_view stateName);
};

}  // namespace Game
