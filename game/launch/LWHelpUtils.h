// Small helpers shared by the game. The language key indexes every per-language text of the
// tables: "en", "jp", "ko", "zh-cn", "zh-hk".
#pragma once

#include <string>
#include <string_view>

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
};

}  // namespace Game
