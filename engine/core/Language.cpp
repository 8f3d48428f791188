/*
 * Turns a locale name into one of the content's language keys and looks up texts by such a key.
 * KeyOf decides by the first part of the split name and reads the later parts only for Chinese;
 * Pick works on its own with whatever key it is given.
 */
#include "engine/core/Language.h"

#include <cctype>
#include <vector>

#include "engine/core/Platform.h"

namespace Vanto {
namespace {

// Lower-case parts of a locale name, split at '-', '_', '.' and '@' (so "zh_TW.UTF-8" works).
std::vector<std::string> Parts(std::string_view locale) {
  // Starts with one empty part, so KeyOf can read parts[0] even for an empty name, which gives
  // "en".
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

std::string Language::KeyOf(std::string_view locale) {
  const std::vector<std::string> parts = Parts(locale);
  const std::string& lang = parts[0];
  if (lang == "ja" || lang == "jp" || lang == "japanese") return Jp;
  if (lang == "ko" || lang == "korean") return Ko;
  if (lang == "zh" || lang == "chinese") {
    // A named script decides; else a region that writes traditional characters; else simplified.
    bool traditionalRegion = false;
    // A region is only noted, since a script may still follow: "zh-HK-Hans" gives "zh-cn".
    for (std::size_t i = 1; i < parts.size(); ++i) {
      const std::string& p = parts[i];
      if (p == "hans" || p == "simplified") return ZhCn;
      if (p == "hant" || p == "traditional") return ZhHk;
      if (p == "tw" || p == "hk" || p == "mo") traditionalRegion = true;
    }
    return traditionalRegion ? ZhHk : ZhCn;
  }
  return En;
}

std::string Language::SystemKey() { return KeyOf(Application::SystemLanguage()); }

const std::string* Language::Pick(const std::map<std::string, std::string>& texts, std::string_view key) {
  for (std::string_view k : {key, std::string_view(En)}) {
    auto it = texts.find(std::string(k));
    // Points into the caller's map, so it is valid only while that entry lives.
    if (it != texts.end() && !it->second.empty()) return &it->second;
  }
  return nullptr;
}

}  // namespace Vanto
