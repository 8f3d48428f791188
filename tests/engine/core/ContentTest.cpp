// Content: templates with references inside them, clones, scenes with survivors, the refusal
// of paths that would leave the content root, and error messages that name the place.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

struct Linker : Component {
  Ref<Stagebit> m_Target;
  Ref<Linker> m_Peer;
  int m_Count = 1;
  std::vector<std::string> m_Names;
  Color m_Tint;
  void Fields(FieldVisitor& v) override {
    v("m_Target", m_Target);
    v("m_Peer", m_Peer);
    v("m_Count", m_Count);
    v("m_Names", m_Names);
    v("m_Tint", m_Tint);
  }
};
RegisterComponent<Linker> registerLinker("TestLinker");

const char* kTemplate = R"({"root": {
  "id": 1, "name": "Box", "position": [1, 2, 0],
  "components": [{"type": "TestLinker", "id": 10, "fields": {"m_Target": {"ref": 2}, "m_Peer": {"ref": 11},
                   "m_Count": 3, "m_Names": ["a", "b"], "m_Tint": "#FF000080"}}],
  "children": [{"id": 2, "name": "Lid", "components": [{"type": "TestLinker", "id": 11, "fields": {"m_Peer": {"ref": 10}}}]}]
}})";

}  // namespace

TEST(Content, TemplateReferencesPointIntoEachInstance) {
  VantoTest::TestApp t;
  t.content().Write("Props/Box.template.json", kTemplate);
  Stagebit* parent = Stagebit::Create("Shelf");
  parent->GetTransform()->Position({10, 0, 0});
  Stagebit* a = Instantiate("Props/Box", parent->GetTransform());
  Stagebit* b = Instantiate("Props/Box");
  for (Stagebit* box : {a, b}) {
    auto* l = box->GetComponent<Linker>();
    ASSERT_NE(l, nullptr);
    Stagebit* lid = box->GetTransform()->GetChild(0)->GetStagebit();
    EXPECT_EQ(l->m_Target.Get(), lid);
    EXPECT_EQ(l->m_Peer.Get(), lid->GetComponent<Linker>());
    EXPECT_EQ(lid->GetComponent<Linker>()->m_Peer.Get(), l);
    EXPECT_EQ(l->m_Count, 3);
    EXPECT_EQ(l->m_Names, (std::vector<std::string>{"a", "b"}));
    EXPECT_NEAR(l->m_Tint.a, 128.0f / 255.0f, 1e-6);
  }
  EXPECT_EQ(a->GetTransform()->Position(), Vector3(11, 2, 0)) << "local placement kept under the parent";
  EXPECT_EQ(b->GetTransform()->Position(), Vector3(1, 2, 0));

  // A clone's inner references point at the clone's own objects.
  Stagebit* c = Instantiate(a);
  EXPECT_EQ(c->Name(), "Box(Clone)");
  EXPECT_EQ(c->GetComponent<Linker>()->m_Target.Get(), c->GetTransform()->GetChild(0)->GetStagebit());
  EXPECT_EQ(c->GetTransform()->Position(), a->GetTransform()->Position());
}

TEST(Content, SceneLoadReplacesTheSceneAndKeepsSurvivorsAndTheirRoutines) {
  VantoTest::TestApp t;
  t.content().Write("Scenes/One.scene.json", R"({"objects": [{"name": "A"}, {"name": "B", "tag": "MainCamera"}]})");
  t.content().Write("Scenes/Two.scene.json", R"({"objects": [{"name": "C"}]})");
  struct Ticker : Component {
    int ticks = 0;
    Routine Tick() {
      for (;;) {
        ++ticks;
        co_await WaitFrame{};
      }
    }
  };
  Stagebit* keep = Stagebit::Create("Keep");
  Stagebit::DontDestroyOnLoad(keep);
  auto* ticker = keep->AddComponent<Ticker>();
  ticker->StartRoutine(ticker->Tick());

  SceneManager::LoadScene("One");
  t.Step();
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "One");
  EXPECT_EQ(SceneManager::GetActiveScene().GetRootStagebits().size(), 2u);
  Ref<Stagebit> a(Stagebit::Find("A"));
  SceneManager::LoadScene("Two");
  t.Step();
  EXPECT_FALSE(a);
  EXPECT_NE(Stagebit::Find("C"), nullptr);
  EXPECT_EQ(Stagebit::Find("Keep"), keep);
  EXPECT_EQ(ticker->ticks, 3) << "the survivor's routine went on through both loads";

  // A scene that cannot be read leaves the current one as it is.
  SceneManager::LoadScene("Missing");
  t.Step();
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Two");
  EXPECT_TRUE(Debug::Contains("Scene \"Missing\" could not be loaded", LogLevel::Error));
}

TEST(Content, PathsThatLeaveTheContentRootAreRefused) {
  VantoTest::TestApp t;
  t.content().Write("Configs/Fine.json", "[]");
  struct Case {
    const char* path;
    const char* reason;  // empty: accepted
  };
  const Case cases[] = {
      {"Configs/Fine", ""},
      {"/etc/passwd", "absolute"},
      {"C:/Windows/win", "absolute"},
      {"../secret", "\"..\""},
      {"Configs/../../secret", "\"..\""},
      {"..", "\"..\""},
      {"Configs\\Fine", "backslash"},
      {"", "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (*c.reason == 0) {
      EXPECT_NE(Resources::LoadText(c.path), nullptr);
      continue;
    }
    try {
      Resources::LoadText(c.path);
      ADD_FAILURE() << "accepted";
    } catch (const ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  std::string withNul("Configs/Fine\0.json", 18);
  EXPECT_THROW(Resources::LoadText(withNul), ArgumentError);
  EXPECT_THROW(Instantiate("../Props/Box"), ArgumentError);
  EXPECT_EQ(Resources::LoadText("Configs/Missing"), nullptr) << "a missing resource is none, not an error";
}

TEST(Content, ErrorsNameTheFileTheObjectAndTheField) {
  struct Case {
    const char* description;
    const char* root;
    const char* expected;
  };
  const Case cases[] = {
      {"unknown component", R"({"name": "Apple", "components": [{"type": "Spinnr"}]})",
       "Bad.template.json: object 'Apple': unknown component 'Spinnr'"},
      {"unknown field", R"({"name": "Apple", "components": [{"type": "TestLinker", "fields": {"m_Cont": 1}}]})",
       "Bad.template.json: object 'Apple', component 'TestLinker': unknown field 'm_Cont'"},
      {"wrong kind", R"({"name": "Apple", "components": [{"type": "TestLinker", "fields": {"m_Count": "three"}}]})",
       "object 'Apple', component 'TestLinker': field 'm_Count': expected integer, got string"},
      {"unknown reference", R"({"name": "Apple", "components": [{"type": "TestLinker", "fields": {"m_Target": {"ref": 9}}}]})",
       "field 'm_Target': unknown reference id 9"},
      {"reference of the wrong class", R"({"name": "Apple", "id": 1, "components": [{"type": "TestLinker", "fields": {"m_Peer": {"ref": 1}}}]})",
       ""},
      {"unknown key", R"({"name": "Apple", "colour": 1})", "object 'Apple': unknown key 'colour'"},
      {"nested child", R"({"name": "Tree", "children": [{"name": "Leaf", "components": [{"type": "Nope"}]}]})",
       "object 'Leaf': unknown component 'Nope'"},
      {"duplicate id", R"({"name": "A", "id": 1, "children": [{"name": "B", "id": 1}]})", "object 'B': the id 1 is used twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VantoTest::TestApp t;
    t.content().Write("Bad.template.json", std::string(R"({"root": )") + c.root + "}");
    std::size_t before = t.app().GetWorld().LiveObjectCount();
    if (*c.expected == 0) {
      // A reference to an object resolves to that object's component of the field's class.
      Stagebit* s = Instantiate("Bad");
      EXPECT_EQ(s->GetComponent<Linker>()->m_Peer.Get(), s->GetComponent<Linker>());
      continue;
    }
    try {
      Instantiate("Bad");
      ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    EXPECT_EQ(t.app().GetWorld().LiveObjectCount(), before) << "what was built is freed";
  }
  VantoTest::TestApp t;
  t.content().Write("Broken.template.json", "{\"root\": {\"name\": ");
  try {
    Instantiate("Broken");
    ADD_FAILURE() << "no error";
  } catch (const ParseError& e) {
    EXPECT_NE(std::string(e.what()).find("Broken.template.json"), std::string::npos) << e.what();
  }
}
