// Content that is hostile or broken in ways the format itself allows: links out of the content
// root, files that are not regular files, nesting deep enough to exhaust the stack, and numbers
// outside the range of their field.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/ContentCheck.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Files.h"
#include "engine/core/World.h"
#include "tests/support/TestApp.h"

using namespace Vanto;
namespace fs = std::filesystem;

namespace {

// Scene text reaches this type by its registered name, so the deep field value case aims its
// nested array at a field that really exists, an int.
struct Numbers : Component {
  int m_Int = 0;
  float m_Float = 0;
  void Fields(FieldVisitor& v) override {
    v("m_Int", m_Int);
    v("m_Float", m_Float);
  }
};
RegisterComponent<Numbers> registerNumbers("TestNumbers");

// Each object is the only child of the one before, and an unnamed {} sits innermost. Nested(2)
// gives N0 holding N1 holding {}, so the result is levels + 1 objects deep. It is built in loops,
// so ten thousand levels cost this helper no stack.
std::string Nested(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"name": "N)" + std::to_string(i) + R"(", "children": [)";
  s += "{}";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

// The file name must match exactly, the message only in part. An empty fragment is found in every
// message, so asking with "" means "any problem at all for this file".
bool HasProblem(const std::vector<ContentProblem>& problems, const std::string& file, const std::string& fragment) {
  for (auto& p : problems)
    if (p.file == file && p.message.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(HostileContent, LinksThatLeaveTheContentRootAreRefusedInTheGameAndTheChecker) {
  VantoTest::TempDir outside;
  // The target is a readable, well-formed file, so the refusals below are about where it lies and
  // not about what it holds.
  outside.Write("secret.json", R"(["secret"])");
  VantoTest::TestApp t;
  t.content().Write("Configs/Real.json", R"(["real"])");
  const fs::path root = t.content().Path();
  fs::create_symlink(outside.Path() / "secret.json", root / "Configs/Leak.json");
  fs::create_directories(root / "Linked");
  // Here the link is a directory in the middle of the path and the last name is an ordinary file,
  // so looking at the last name alone would not notice the way out.
  fs::create_directory_symlink(outside.Path(), root / "Linked/Out");
  fs::create_symlink(root / "Configs/Real.json", root / "Configs/Alias.json");  // inside: fine

  // Emptied first, so that the error looked for below must come from these loads.
  Debug::ClearCaptured();
  EXPECT_EQ(Resources::LoadText("Configs/Leak"), nullptr);
  EXPECT_EQ(Resources::LoadText("Linked/Out/secret"), nullptr);
  EXPECT_FALSE(Resources::Exists<TextAsset>("Configs/Leak"));
  // LoadText and Exists take the name without its extension and answer null or false.
  // ReadFileBytes takes the full file name and throws for the same link.
  EXPECT_THROW(Resources::ReadFileBytes("Configs/Leak.json"), ArgumentError);
  EXPECT_TRUE(Debug::Contains("outside the content root", LogLevel::Error));
  ASSERT_NE(Resources::LoadText("Configs/Alias"), nullptr) << "a link that stays inside is followed";
  EXPECT_EQ(Resources::LoadText("Configs/Alias")->Text(), R"(["real"])");

  // Reading from an offset (streamed files) goes through the same check.
  auto reader = t.platform().ContentFileReader("Configs/Leak.json");
  // Two answers pass: no reader at all, or a reader whose read yields no value.
  if (reader) {
    EXPECT_FALSE(reader(0, 4).has_value());
  }

  auto problems = CheckContent();
  EXPECT_TRUE(HasProblem(problems, "Configs/Leak.json", "outside the content root"));
  EXPECT_FALSE(HasProblem(problems, "Configs/Alias.json", ""));
}

TEST(HostileContent, AFifoIsNeverOpenedForReading) {
  VantoTest::TestApp t;
  const std::string fifo = t.content().Str() + "/Configs/Pipe.json";
  fs::create_directories(t.content().Path() / "Configs");
  // Asserted, because without a pipe in place the loads below would fail merely for want of a
  // file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  // Nothing writes to this pipe, and an ordinary blocking open for reading waits for a writer. The
  // type of the file therefore has to be found out before such an open.
  EXPECT_EQ(Resources::LoadText("Configs/Pipe"), nullptr);
  EXPECT_FALSE(Resources::Exists<TextAsset>("Configs/Pipe"));
  std::vector<std::uint8_t> bytes;
  // ReadWhole answers with an errno value, which keeps a pipe (EINVAL) apart from a directory
  // (EISDIR).
  EXPECT_EQ(Files::ReadWhole(fifo, bytes), EINVAL);
  EXPECT_EQ(Files::ReadWhole(t.content().Str() + "/Configs", bytes), EISDIR);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(HostileContent, DeepNestingIsAContentErrorNotACrash) {
  struct Case {
    const char* what;
    std::string scene;
    std::vector<std::string> expected;  // all in the message
  };
  // Nested(kMaxObjectDepth + 1) names its objects from N0 up to N followed by the cap itself.
  // Counted from zero, that last one is the first object too deep, and the message must name it.
  // The other two cases ask only for the file and the shared wording.
  const Case cases[] = {
      {"objects past the cap", R"({"objects": [)" + Nested(kMaxObjectDepth + 1) + "]}",
       {"Scenes/Deep.scene.json: object 'N" + std::to_string(kMaxObjectDepth) + "'", "objects nest deeper than"}},
      {"ten thousand levels of children", R"({"objects": [)" + Nested(10000) + "]}",
       {"Scenes/Deep.scene.json", "nest deeper than"}},
      {"a deep field value", R"({"objects": [{"name": "A", "components": [{"type": "TestNumbers", "fields": {"m_Int": )" +
                                  std::string(100000, '[') + std::string(100000, ']') + "}}]}]}",
       {"Scenes/Deep.scene.json", "nest deeper than"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantoTest::TestApp t;
    t.content().Write("Scenes/Deep.scene.json", c.scene);
    // Taken once the app is up, so that it can be compared with the count after the failure: a
    // build that stops halfway must not leave its first objects behind.
    const std::size_t before = t.app().GetWorld().LiveObjectCount();
    // Loading and building share one try, as the depth may be refused in either step. An exception
    // of another type is not caught here and fails the test.
    try {
      auto asset = std::dynamic_pointer_cast<SceneAsset>(Resources::LoadFileUncached("Scenes/Deep.scene.json"));
      detail::BuildScene(*asset, "Scenes/Deep.scene.json", -1);
      ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
      for (auto& part : c.expected) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
    EXPECT_EQ(t.app().GetWorld().LiveObjectCount(), before) << "what was built is freed";
    EXPECT_TRUE(HasProblem(CheckContent(), "Scenes/Deep.scene.json", "nest deeper than"));
  }
  VantoTest::TestApp t;
  // The cap minus one named objects plus the innermost {} are exactly kMaxObjectDepth deep, the
  // largest depth that must still build.
  t.content().Write("Scenes/Fine.scene.json", R"({"objects": [)" + Nested(kMaxObjectDepth - 1) + "]}");
  auto asset = std::dynamic_pointer_cast<SceneAsset>(Resources::LoadFileUncached("Scenes/Fine.scene.json"));
  EXPECT_NO_THROW(detail::BuildScene(*asset, "Scenes/Fine.scene.json", -1)) << "the cap itself is allowed";
}

TEST(HostileContent, NumbersOutsideTheirFieldsRangeAreErrors) {
  struct Case {
    const char* json;
    const char* error;  // empty: read as `value`
    int value;
  };
  // Cut down to 32 bits, -4294967297 and 4294967295 would both become a harmless looking -1.
  // 2147483648 and -2147483649 are each one step past the range, and the next two are out of range
  // in exponent form. A fraction has its own message, but 7.0 is whole and reads as 7.
  const Case ints[] = {
      {"-4294967297", "from -2147483648 to 2147483647", 0},
      {"4294967295", "from -2147483648 to 2147483647", 0},
      {"2147483648", "from -2147483648 to 2147483647", 0},
      {"-2147483649", "from -2147483648 to 2147483647", 0},
      {"1e300", "from -2147483648 to 2147483647", 0},
      {"-3e9", "from -2147483648 to 2147483647", 0},
      {"2.5", "expected integer", 0},
      {"2147483647", "", 2147483647},
      {"-2147483648", "", std::numeric_limits<int>::min()},
      {"7.0", "", 7},
  };
  ContentContext ctx;
  for (const Case& c : ints) {
    SCOPED_TRACE(c.json);
    int v = 0;
    if (*c.error == 0) {
      FieldCodec<int>::Read(Json::parse(c.json), v, ctx);
      EXPECT_EQ(v, c.value);
      continue;
    }
    try {
      FieldCodec<int>::Read(Json::parse(c.json), v, ctx);
      ADD_FAILURE() << "read as " << v;
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  // All three are finite as doubles but beyond the largest float, about 3.4028e38, so a plain
  // conversion could not keep them finite.
  for (const char* json : {"1e39", "-1e39", "1.7e308"}) {
    SCOPED_TRACE(json);
    float f = 0;
    EXPECT_THROW(FieldCodec<float>::Read(Json::parse(json), f, ctx), FormatError);
  }
  float f = 0;
  FieldCodec<float>::Read(Json::parse("3.4e38"), f, ctx);
  EXPECT_FLOAT_EQ(f, 3.4e38f);
  // This is 2^64 - 1, the largest unsigned 64-bit integer. Taken as signed it would turn into -1,
  // while as a float it is about 1.8e19.
  FieldCodec<float>::Read(Json::parse("18446744073709551615"), f, ctx);
  EXPECT_GT(f, 1e19f) << "every integer fits a float";
}
