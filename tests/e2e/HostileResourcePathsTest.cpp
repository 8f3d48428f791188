// Hostile resource paths (climbing out with "..", absolute, through a link that leads out of
// the content root, with a NUL, very long) in every kind of content field that names a
// resource: each is refused with an error that says why, and nothing outside the root is read.
// (Materials name a shader, not a file.) A LanguageText reports its table as a warning, like
// every other problem of its text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "tests/support/TestApp.h"

namespace fs = std::filesystem;

namespace {

struct FieldCase {
  const char* what;
  // The scene's one object, with the field set to `path` (a JSON string).
  std::string (*object)(const std::string& path);
};

std::string Component(const char* type, const char* field, const std::string& path) {
  return std::string(R"({"name": "O", "components": [{"type": ")") + type + R"(", "fields": {")" + field + "\": " + path +
         "}}]}";
}

const FieldCase kFields[] = {
    {"sprite of a SpriteRenderer", [](const std::string& p) { return Component("SpriteRenderer", "m_Sprite", p); }},
    {"sprite in an atlas", [](const std::string& p) {
       return Component("SpriteRenderer", "m_Sprite", p.substr(0, p.size() - 1) + "#frame\"");
     }},
    {"sprite of an Image", [](const std::string& p) { return Component("Image", "m_Sprite", p); }},
    {"target texture of a Camera", [](const std::string& p) { return Component("Camera", "m_TargetTexture", p); }},
    {"controller of an Animator", [](const std::string& p) { return Component("Animator", "controller", p); }},
    {"font of a TextRenderer", [](const std::string& p) { return Component("TextRenderer", "m_Font", p); }},
    {"font of a Text", [](const std::string& p) { return Component("Text", "m_Font", p); }},
    {"table of a LanguageText", [](const std::string& p) {
       return R"({"name": "O", "components": [{"type": "Text"}, {"type": "LanguageText", "fields": {"m_Key": "k", "m_Table": )" +
              p + "}}]}";
     }},
    {"clip of an AudioSource", [](const std::string& p) { return Component("AudioSource", "m_Clip", p); }},
    {"clip of a KDAudioSource", [](const std::string& p) { return Component("KDAudioSource", "m_AudioClip", p); }},
    {"object template", [](const std::string& p) { return R"({"name": "O", "template": )" + p + "}"; }},
};

struct PathCase {
  const char* what;
  std::string path;
  const char* reason;  // in the error
};

const std::vector<PathCase>& Paths() {
  static const std::vector<PathCase> paths = {
      {"climbing out", "../outside/x", "contains \"..\""},
      {"climbing out midway", "Sprites/../../outside/x", "contains \"..\""},
      {"absolute", "/etc/passwd", "is absolute"},
      {"drive letter", "C:x", "is absolute"},
      {"backslash", "Sprites\\..\\x", "backslash"},
      {"NUL", std::string("Sprites/a\0/../../x", 18), "NUL"},
      {"very long", std::string(5000, 'a'), "longer than"},
      {"a very long part", "Sprites/" + std::string(300, 'b'), "longer than"},
      {"a link out of the root", "Out/x", "outside the content root"},
  };
  return paths;
}

}  // namespace

TEST(HostileResourcePaths, EveryResourceFieldRefusesEveryHostilePath) {
  VantoTest::TempDir outside;
  VantoTest::TestApp t;
  // Out/ leads out of the root; it holds a file of every kind the loaders read.
  for (const std::string& ending : Vanto::Resources::KnownEndings()) outside.Write("x" + ending, "{}");
  fs::create_symlink(outside.Path(), t.content().Path() / "Out");

  int n = 0;
  for (const FieldCase& field : kFields) {
    for (const PathCase& path : Paths()) {
      SCOPED_TRACE(std::string(field.what) + ", " + path.what);
      const std::string scene = "Hostile" + std::to_string(n++);
      t.content().Write("Scenes/" + scene + ".scene.json",
                        R"({"objects": [)" + field.object(nlohmann::json(path.path).dump()) + "]}");
      Vanto::Debug::ClearCaptured();
      Vanto::SceneManager::LoadScene(scene);
      t.Step(2);
      bool refused = false;
      std::string errors;
      for (const auto& e : Vanto::Debug::Captured()) {
        if (e.level != Vanto::LogLevel::Error && e.level != Vanto::LogLevel::Warning) continue;
        errors += e.message + "\n";
        if (e.message.find("refused") != std::string::npos && e.message.find(path.reason) != std::string::npos)
          refused = true;
      }
      EXPECT_TRUE(refused) << "errors:\n" << errors;
    }
  }
}

TEST(HostileResourcePaths, LengthLimitsLeaveOrdinaryPathsAlone) {
  using Vanto::Resources;
  EXPECT_NO_THROW(Resources::CheckPath("Sprites/" + std::string(Resources::kMaxPathPartBytes, 'a')));
  EXPECT_THROW(Resources::CheckPath("Sprites/" + std::string(Resources::kMaxPathPartBytes + 1, 'a')), Vanto::ArgumentError);
  std::string longest;
  while (longest.size() + 1 + Resources::kMaxPathPartBytes < Resources::kMaxPathBytes)
    longest += std::string(Resources::kMaxPathPartBytes, 'p') + "/";
  longest += std::string(Resources::kMaxPathBytes - longest.size(), 'q');
  ASSERT_EQ(longest.size(), Resources::kMaxPathBytes);
  EXPECT_NO_THROW(Resources::CheckPath(longest));
  EXPECT_THROW(Resources::CheckPath(longest + "q"), Vanto::ArgumentError);
}
