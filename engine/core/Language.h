// Language keys: the five keys every per-language text of the content is stored under ("en",
// "jp", "ko", "zh-cn", "zh-hk"), the key of a device locale, and the choice of a text with the
// "en" fallback.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Vanto {

class Language {
public:
  static constexpr const char* En = "en";
  static constexpr const char* Jp = "jp";
  static constexpr const char* Ko = "ko";
  static constexpr const char* ZhCn = "zh-cn";
  static constexpr const char* ZhHk = "zh-hk";

  // The key of a locale name such as "ja", "zh-Hans", "zh_TW.UTF-8", "ko-KR"; anything not
  // Japanese, Korean or Chinese is "en".
  static std::string KeyOf(std::string_view locale);
  // The key of the device language (Application::SystemLanguage()).
  static std::string SystemKey();

  // The text for a key: that key's text, else the "en" text; an empty text counts as missing.
  // Null when neither is there.
  static const std::string* Pick(const std::map<std::string, std::string>& texts, std::string_view key);
};

}  // namespace Vanto
