// Content for stage select tests and benchmarks: a level table of any length and the game's
// card book rebuilt with one page of six cards per six levels. Free of the test framework, so
// the benchmarks share it.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/core/Fields.h"

namespace StagesTest {

namespace fs = std::filesystem;

// A level table of n levels whose ids run against their play order: "L01" is played last.
// Level k in play order (from 1) has the picture stage_level((k - 1) % 3 + 1).
inline std::string Id(int i) { return (i < 10 ? "L0" : "L") + std::to_string(i); }
inline std::string Levels(int n) {
  std::string out = "[";
  for (int i = 1; i <= n; ++i) {
    const int play = n - i + 1;  // position in play order
    const std::string id = Id(i), next = play < n ? Id(i - 1) : "";
    out += std::string(i > 1 ? ",\n" : "") + R"({"ID": ")" + id + R"(", "Path": "Room", "Order": )" +
           std::to_string(play * 10) + R"(, "NextID": ")" + next + R"(", "Img": "stage_level)" +
           std::to_string((play - 1) % 3 + 1) + "\"}";
  }
  return out + "]";
}
// The id of the level at that place in play order (from 1) in Levels(n).
inline std::string IdAt(int n, int play) { return Id(n - play + 1); }

inline Vanto::Json* FindNamed(Vanto::Json& obj, const std::string& name) {
  if (obj.is_object() && obj.value("name", "") == name) return &obj;
  for (const char* key : {"objects", "children"})
    if (obj.is_object() && obj.contains(key))
      for (auto& child : obj[key])
        if (auto* f = FindNamed(child, name)) return f;
  if (obj.is_array())
    for (auto& child : obj)
      if (auto* f = FindNamed(child, name)) return f;
  return nullptr;
}

// The game's card book with `pages` pages of six, empty pages that the game builds from the
// page template as it shows them, as the game's scene has them; the last page counts
// `lastCards` of its cards. `standing`: the pages are instances of the template instead,
// their cards in the scene from the start.
inline std::string CardBook(const fs::path& scene, int pages, bool standing = false, int lastCards = 6) {
  std::ifstream in(scene);
  Vanto::Json doc = Vanto::Json::parse(in);
  Vanto::Json* content = FindNamed(doc, "Content");
  if (!content) throw std::runtime_error("the card book has no Content");
  Vanto::Json list = Vanto::Json::array();
  for (int p = 0; p < pages; ++p) {
    const Vanto::Json at = {600 * p, 0};
    if (standing) {
      list.push_back({{"name", "Page" + std::to_string(p + 1)},
                      {"template", "UI/Stages/CardPage"},
                      {"overrides", {{{"path", ""}, {"components", {{"RectTransform", {{"anchoredPosition", at}}}}}}}}});
      continue;
    }
    list.push_back({{"name", "Page" + std::to_string(p + 1)},
                    {"transform",
                     {{"type", "RectTransform"},
                      {"fields",
                       {{"anchorMin", {0, 0.5}}, {"anchorMax", {0, 0.5}}, {"pivot", {0, 0.5}}, {"anchoredPosition", at}, {"sizeDelta", {600, 800}}}}}},
                    {"components", {{{"type", "CardPage"}, {"fields", {{"m_Mould", "UI/Stages/CardPage"}, {"m_Count", p + 1 == pages ? lastCards : 6}}}}}}});
  }
  (*content)["children"] = list;
  (*content)["transform"]["fields"]["sizeDelta"] = {600 * pages, 800};
  return doc.dump();
}

inline const char* kRoom = R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})";

}  // namespace StagesTest
