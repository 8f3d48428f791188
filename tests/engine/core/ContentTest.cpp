// Content: templates with references inside them, clones, scenes with survivors, the refusal
// of paths that would leave the content root, and error messages that name the place; overrides
// and references into template instances, template fields, optional and required fields.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneTable.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

// Between them the fields cover an object reference, a component reference, a number, a list and a
// colour. m_Count starts at 1, which is what an instance shows when its template leaves the field
// out.
struct Linker : Component {
  Ref<Stagebit> m_Target;
  Ref<Linker> m_Peer;
  int m_Count = 1;
  std::vector<std::string> m_Names;
  Color m_Tint;
  // One function serves both directions: the visitor either fills the members from content or
  // writes them out, depending on how it was constructed. The strings are the keys used in the
  // JSON, so renaming one breaks the templates below.
  void Fields(FieldVisitor& v) override {
    v("m_Target", m_Target);
    v("m_Peer", m_Peer);
    v("m_Count", m_Count);
    v("m_Names", m_Names);
    v("m_Tint", m_Tint);
  }
};
// The object is constructed during static initialisation, before the tests run. The string given
// here, not the class name, is what "type" must say in content.
RegisterComponent<Linker> registerLinker("TestLinker");

// A stand-in for a renderer: a required sprite path, further fields that overrides must leave
// alone, and a nested class.
struct Look : Component {
  // The nested class needs no base class or registration, only a Fields method of its own. Its
  // keys sit in an object under "m_Frame", and errors name both levels.
  struct Frame {
    int m_W = 0;
    void Fields(FieldVisitor& v) { v("m_W", m_W); }
  };
  std::string m_Sprite;
  int m_Order = 0;
  Frame m_Frame;
  void Fields(FieldVisitor& v) override {
    // A component built from content must give this key, or the read fails. An override may still
    // leave it out, since it changes a component that already has its value.
    v.Required("m_Sprite", m_Sprite);
    v("m_Order", m_Order);
    v("m_Frame", m_Frame);
  }
};
RegisterComponent<Look> registerLook("TestLook");

// The three fields differ in how much they know of their target: m_Look accepts one component
// class, m_Any holds whatever the reference names, and m_Prefab holds a template path.
struct Pointer : Component {
  Ref<Look> m_Look;
  Boxed m_Any;
  TemplateRef m_Prefab;
  void Fields(FieldVisitor& v) override {
    v("m_Look", m_Look);
    v("m_Any", m_Any);
    v("m_Prefab", m_Prefab);
  }
};
RegisterComponent<Pointer> registerPointer("TestPointer");

// A chest whose lid carries a knob; the root links to the knob.
const char* kChest = R"({"root": {
  "id": 1, "name": "Chest",
  "components": [{"type": "TestLook", "fields": {"m_Sprite": "Sprites/chest"}},
                 {"type": "TestLinker", "fields": {"m_Target": {"ref": 3}}}],
  "children": [{"id": 2, "name": "Lid", "position": [0, 1, 0], "children": [
    {"id": 3, "name": "Knob", "position": [0.5, 0, 0],
     "components": [{"type": "TestLook", "fields": {"m_Sprite": "Sprites/knob", "m_Order": 5, "m_Frame": {"m_W": 4}}}]}]}]
}})";

// A row of same-named children and a second look on the root.
const char* kRow = R"({"root": {"name": "Row",
  "components": [{"type": "TestLook", "fields": {"m_Sprite": "a"}}, {"type": "TestLook", "fields": {"m_Sprite": "b"}}],
  "children": [{"name": "Star"}, {"name": "Star"}, {"name": "Moon"}]}})";

// Builds from JSON text without writing a scene file or calling SceneManager::LoadScene, so a
// FormatError reaches the test as an exception instead of ending up in the log. The file argument
// supplies the name that errors show. An App must exist, so a TestApp has to be created first.
std::vector<Stagebit*> Build(const std::string& sceneJson, const std::string& file = "Scenes/Test.scene.json") {
  SceneAsset scene(Json::parse(sceneJson));
  return detail::BuildScene(scene, file, App::Require().Scenes().activeId);
}

// The path starts below s and does not include its own name: "Lid/Knob" on a chest. A step that is
// not found gives null, which callers either check or rule out beforehand.
Stagebit* Child(Stagebit* s, std::string_view path) {
  Transform* t = s->GetTransform()->Find(path);
  return t ? t->GetStagebit() : nullptr;
}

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
  // The box's own position (1, 2, 0) counts as local, so under a shelf at x = 10 it ends up at
  // (11, 2, 0) in the world.
  parent->GetTransform()->Position({10, 0, 0});
  Stagebit* a = Instantiate("Props/Box", parent->GetTransform());
  Stagebit* b = Instantiate("Props/Box");
  // Both instances go through the same checks against their own lid. If ids were resolved once for
  // the whole template, the second box would point into the first.
  for (Stagebit* box : {a, b}) {
    auto* l = box->GetComponent<Linker>();
    ASSERT_NE(l, nullptr);
    Stagebit* lid = box->GetTransform()->GetChild(0)->GetStagebit();
    EXPECT_EQ(l->m_Target.Get(), lid);
    EXPECT_EQ(l->m_Peer.Get(), lid->GetComponent<Linker>());
    EXPECT_EQ(lid->GetComponent<Linker>()->m_Peer.Get(), l);
    EXPECT_EQ(l->m_Count, 3);
    EXPECT_EQ(l->m_Names, (std::vector<std::string>{"a", "b"}));
    // The last two digits of "#FF000080" are the alpha, hexadecimal 80 or 128, which gives 128 /
    // 255, about 0.502.
    EXPECT_NEAR(l->m_Tint.a, 128.0f / 255.0f, 1e-6);
  }
  EXPECT_EQ(a->GetTransform()->Position(), Vector3(11, 2, 0)) << "local placement kept under the parent";
  EXPECT_EQ(b->GetTransform()->Position(), Vector3(1, 2, 0));

  // A clone's inner references point at the clone's own objects.
  Stagebit* c = Instantiate(a);
  EXPECT_EQ(c->Name(), "Box(Clone)");
  EXPECT_EQ(c->GetComponent<Linker>()->m_Target.Get(), c->GetTransform()->GetChild(0)->GetStagebit());
  // Both sides are world positions, so the copy stands at (11, 2, 0) like its source, not at the
  // template's (1, 2, 0).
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
        // The count goes up before the wait, so ticks shows how often the loop was entered or
        // resumed. The 3 expected below is one more than the two steps taken by then.
        ++ticks;
        co_await WaitFrame{};
      }
    }
  };
  Stagebit* keep = Stagebit::Create("Keep");
  // This has to come before the first load, which would otherwise take the object away with the
  // scene it was created in.
  Stagebit::DontDestroyOnLoad(keep);
  auto* ticker = keep->AddComponent<Ticker>();
  ticker->StartRoutine(ticker->Tick());

  SceneManager::LoadScene("One");
  t.Step();
  EXPECT_EQ(SceneManager::GetActiveScene().Name(), "One");
  // A and B are the two roots. Keep is alive as well but does not count as a root of the active
  // scene.
  EXPECT_EQ(SceneManager::GetActiveScene().GetRootStagebits().size(), 2u);
  // A Ref turns false once its object is destroyed, so the test can ask after the second load. A
  // plain pointer could not be asked that.
  Ref<Stagebit> a(Stagebit::Find("A"));
  SceneManager::LoadScene("Two");
  t.Step();
  EXPECT_FALSE(a);
  EXPECT_NE(Stagebit::Find("C"), nullptr);
  EXPECT_EQ(Stagebit::Find("Keep"), keep);
  EXPECT_EQ(ticker->ticks, 3) << "the survivor's routine went on through both loads";

  // A scene that cannot be read leaves the current one as it is.
  SceneManager::LoadScene("Missing");
  // The failed load throws nothing here: it shows up as a log entry, and "Two" stays the active
  // scene.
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
  // The reason is a fragment looked for in the error text. The accepted "Configs/Fine" carries no
  // extension, although the file was written as Configs/Fine.json. A drive letter counts as
  // absolute, and ".." is refused at the start, in the middle and alone.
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
  // The length is passed because the literal contains a NUL: 12 characters, the NUL and 5 more
  // make 18. Without it the string would end at "Configs/Fine", which is an accepted path, and
  // nothing would be tested.
  std::string withNul("Configs/Fine\0.json", 18);
  EXPECT_THROW(Resources::LoadText(withNul), ArgumentError);
  EXPECT_THROW(Instantiate("../Props/Box"), ArgumentError);
  // A well-formed path with no file behind it gives null, while a refused path throws, so callers
  // have to handle the two differently.
  EXPECT_EQ(Resources::LoadText("Configs/Missing"), nullptr) << "a missing resource is none, not an error";
}

TEST(Content, ErrorsNameTheFileTheObjectAndTheField) {
  struct Case {
    const char* description;
    const char* root;
    const char* expected;
  };
  // Each expected text is a fragment of the message, and an empty one marks input that must build.
  // Nested places are named from the outside in: file, object, component, field, then the field
  // inside it. For an object deep in the tree the message names that object, 'Leaf', and not its
  // root.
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
      {"missing required field", R"({"name": "Apple", "components": [{"type": "TestLook", "fields": {"m_Order": 1}}]})",
       "Bad.template.json: object 'Apple', component 'TestLook': missing required key 'm_Sprite'"},
      {"field inside a nested class",
       R"({"name": "Apple", "components": [{"type": "TestLook", "fields": {"m_Sprite": "a", "m_Frame": {"m_W": "x"}}}]})",
       "Bad.template.json: object 'Apple', component 'TestLook': field 'm_Frame': field 'm_W': expected integer"},
      {"missing template", R"({"name": "Apple", "components": [{"type": "TestPointer", "fields": {"m_Prefab": "Props/Nope"}}]})",
       "Bad.template.json: object 'Apple', component 'TestPointer': field 'm_Prefab': No object template \"Props/Nope\""},
      {"template path of the wrong kind", R"({"name": "Apple", "components": [{"type": "TestPointer", "fields": {"m_Prefab": 3}}]})",
       "field 'm_Prefab': expected a template path, got number"},
      {"template path leaving the content", R"({"name": "Apple", "components": [{"type": "TestPointer", "fields": {"m_Prefab": "../x"}}]})",
       "field 'm_Prefab': "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Each case gets a fresh app, so objects and content of one case cannot affect the object
    // count or the template of the next.
    VantoTest::TestApp t;
    t.content().Write("Bad.template.json", std::string(R"({"root": )") + c.root + "}");
    // Taken before the build starts, so that a build failing halfway can be compared with the
    // state it began from.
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
      const std::string m = e.what();
      EXPECT_NE(m.find(c.expected), std::string::npos) << m;
      // The search starts at index 1 to step over the name at the very front. A hit further on
      // would mean that two layers each added the file name while the error passed through them.
      EXPECT_EQ(m.find("Bad.template.json", 1), std::string::npos) << "the file is named once: " << m;
    }
    EXPECT_EQ(t.app().GetWorld().LiveObjectCount(), before) << "what was built is freed";
  }
  VantoTest::TestApp t;
  // The text stops after "name":, so it fails as JSON before any object is looked at. That gives a
  // ParseError instead of a FormatError, and it too has to name the file.
  t.content().Write("Broken.template.json", "{\"root\": {\"name\": ");
  try {
    Instantiate("Broken");
    ADD_FAILURE() << "no error";
  } catch (const ParseError& e) {
    EXPECT_NE(std::string(e.what()).find("Broken.template.json"), std::string::npos) << e.what();
  }
}

TEST(Content, OverridesChangeOneInstanceAndLeaveTheTemplateAlone) {
  VantoTest::TestApp t;
  t.content().Write("Props/Chest.template.json", kChest);
  // Left is changed at three places: the knob, the lid and, with the empty path, the root. The
  // reference to id 5 means the scene's Target; the chest's own ids 1 to 3 are a separate set.
  // Right uses the same template without overrides and serves as the control.
  t.content().Write("Scenes/Room.scene.json", R"({"objects": [
    {"id": 5, "name": "Target"},
    {"id": 10, "template": "Props/Chest", "name": "Left", "overrides": [
      {"path": "Lid/Knob", "active": false, "position": [1, 2, 0], "tag": "Gold", "layer": "UI",
       "components": {"TestLook": {"m_Sprite": "Sprites/gold"}}},
      {"path": "Lid", "name": "Top"},
      {"path": "", "components": {"TestLinker": {"m_Target": {"ref": 5}, "m_Count": 9}}}]},
    {"id": 11, "template": "Props/Chest", "name": "Right"}]})");
  SceneManager::LoadScene("Room");
  t.Step();
  Stagebit* left = Stagebit::Find("Left");
  Stagebit* right = Stagebit::Find("Right");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);

  Stagebit* leftKnob = Child(left, "Top/Knob");
  ASSERT_NE(leftKnob, nullptr) << "the later rename applied; paths named the template's objects";
  EXPECT_FALSE(leftKnob->ActiveSelf());
  EXPECT_EQ(leftKnob->Tag(), "Gold");
  // The override gives the layer by name, "UI", and the object reports it as the number 5.
  EXPECT_EQ(leftKnob->Layer(), 5);
  EXPECT_EQ(leftKnob->GetTransform()->LocalPosition(), Vector3(1, 2, 0));
  auto* look = leftKnob->GetComponent<Look>();
  EXPECT_EQ(look->m_Sprite, "Sprites/gold");
  EXPECT_EQ(look->m_Order, 5) << "fields the override leaves out keep the template's values";
  EXPECT_EQ(look->m_Frame.m_W, 4);
  auto* linker = left->GetComponent<Linker>();
  EXPECT_EQ(linker->m_Target.Get(), Stagebit::Find("Target")) << "override references name the scene's ids";
  EXPECT_EQ(linker->m_Count, 9);

  Stagebit* rightKnob = Child(right, "Lid/Knob");
  ASSERT_NE(rightKnob, nullptr);
  EXPECT_TRUE(rightKnob->ActiveSelf());
  EXPECT_EQ(rightKnob->Tag(), "Untagged");
  EXPECT_EQ(rightKnob->GetTransform()->LocalPosition(), Vector3(0.5f, 0, 0));
  EXPECT_EQ(rightKnob->GetComponent<Look>()->m_Sprite, "Sprites/knob");
  EXPECT_EQ(right->GetComponent<Linker>()->m_Target.Get(), rightKnob) << "the template's own reference stays inside it";
  // The chest template does not set m_Count, so this is the class default of 1. A 9 would mean
  // that Left's override had leaked into the shared template.
  EXPECT_EQ(right->GetComponent<Linker>()->m_Count, 1);

  // A fresh instance from code is the template as written.
  Stagebit* fresh = Instantiate("Props/Chest");
  EXPECT_EQ(Child(fresh, "Lid/Knob")->GetComponent<Look>()->m_Sprite, "Sprites/knob");
}

TEST(Content, ReferencesReachIntoInstancesAndNestedTemplates) {
  VantoTest::TestApp t;
  t.content().Write("Props/Chest.template.json", kChest);
  t.content().Write("Props/Row.template.json", kRow);
  // A room holds a chest and changes it; the scene reaches through both.
  t.content().Write("Props/Room.template.json", R"({"root": {"name": "Room", "children": [
    {"id": 1, "template": "Props/Chest", "overrides": [{"path": "Lid/Knob", "components": {"TestLook": {"m_Order": 7, "m_Frame": {"m_W": 1}}}}]},
    {"template": "Props/Row"}]}})");
  // Paths cross template borders by object name: "Chest" is the root of the chest inside the room,
  // "Lid/Knob" lies below it. "Star#1" and "TestLook#1" count from 0 and mean the second of each.
  // A reference with "ref" 20 starts at the room instance and walks its path from there.
  t.content().Write("Scenes/House.scene.json", R"({"objects": [
    {"id": 20, "template": "Props/Room", "overrides": [
      {"path": "Chest/Lid/Knob", "components": {"TestLook": {"m_Sprite": "Sprites/silver", "m_Frame": {"m_W": 2}}}},
      {"path": "Row/Star#1", "active": false},
      {"path": "Row", "components": {"TestLook#1": {"m_Sprite": "c"}}}]},
    {"name": "Hand", "components": [
      {"type": "TestLinker", "fields": {"m_Target": {"ref": 20, "path": "Chest/Lid"}}},
      {"type": "TestPointer", "fields": {"m_Look": {"ref": 20, "path": "Chest/Lid/Knob"},
                                         "m_Any": {"ref": 20, "path": "Row", "component": "TestLook#1"}}}]}]})");
  SceneManager::LoadScene("House");
  t.Step();
  Stagebit* room = Stagebit::Find("Room");
  ASSERT_NE(room, nullptr);
  Stagebit* knob = Child(room, "Chest/Lid/Knob");
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(knob->GetComponent<Look>()->m_Sprite, "Sprites/silver");
  // The chest says 5, the room changes it to 7, and the scene's override leaves the field out, so
  // 7 remains.
  EXPECT_EQ(knob->GetComponent<Look>()->m_Order, 7) << "the room's override and the scene's both apply";
  // The value goes from 4 in the chest to 1 in the room and then 2 in the scene. Overrides
  // therefore have to be applied from the innermost file outwards.
  EXPECT_EQ(knob->GetComponent<Look>()->m_Frame.m_W, 2) << "the outermost file has the last word";
  Stagebit* row = Child(room, "Row");
  EXPECT_TRUE(row->GetTransform()->GetChild(0)->GetStagebit()->ActiveSelf());
  // Children keep the order of the file, so index 1 is the second "Star", and the first one above
  // must still be active.
  EXPECT_FALSE(row->GetTransform()->GetChild(1)->GetStagebit()->ActiveSelf());
  auto looks = row->GetComponents<Look>();
  // An ASSERT, because the lines below index both entries and would read past the end if one were
  // absent.
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_EQ(looks[0]->m_Sprite, "a");
  EXPECT_EQ(looks[1]->m_Sprite, "c");

  Stagebit* hand = Stagebit::Find("Hand");
  EXPECT_EQ(hand->GetComponent<Linker>()->m_Target.Get(), Child(room, "Chest/Lid"));
  auto* pointer = hand->GetComponent<Pointer>();
  EXPECT_EQ(pointer->m_Look.Get(), knob->GetComponent<Look>()) << "an object reference read as a component";
  // The reference names "TestLook#1" outright: a boxed field has no class to choose a component
  // by, and the row's root carries two looks.
  EXPECT_EQ(pointer->m_Any.AsObject(), looks[1]);
}

// Each case spoils one thing in a scene around a single chest instance called Box, either through
// Box's overrides or through a second object beside it. A null pointer in the table leaves that
// part out of the scene.
TEST(Content, OverrideAndPathErrorsNameTheFileTheInstanceAndThePlace) {
  struct Case {
    const char* description;
    const char* object;  // a scene object beside {"id": 1, "name": "Box", "template": "Props/Chest"}
    const char* overrides;
    const char* expected;
  };
  // Messages print a reference with its keys in alphabetical order, "component", "path", "ref",
  // whatever order the scene used. The expected texts must be written that way to match.
  const Case cases[] = {
      {"unknown path", nullptr, R"([{"path": "Lid/Knb", "active": false}])",
       "Scenes/Bad.scene.json: object 'Box' (template \"Props/Chest\"), override \"Lid/Knb\": no child 'Knb' on 'Lid'"},
      {"path from the root", nullptr, R"([{"path": "Knob"}])", "override \"Knob\": no child 'Knob' on 'Box'"},
      {"empty name in a path", nullptr, R"([{"path": "Lid/"}])", "has an empty name"},
      {"unknown component", nullptr, R"([{"path": "Lid", "components": {"TestLook": {"m_Order": 1}}}])",
       "override \"Lid\": no component 'TestLook' on 'Lid'"},
      {"unknown field", nullptr, R"([{"path": "Lid/Knob", "components": {"TestLook": {"m_Sprit": "x"}}}])",
       "override \"Lid/Knob\", component 'TestLook': unknown field 'm_Sprit'"},
      {"wrong kind", nullptr, R"([{"path": "Lid/Knob", "position": "up"}])",
       "override \"Lid/Knob\", transform: field 'position': expected a list of numbers"},
      {"unknown key", nullptr, R"([{"path": "Lid", "colour": 1}])", "override \"Lid\": unknown key 'colour'"},
      {"no list", nullptr, R"({"path": "Lid"})", "overrides must be a list"},
      {"component index past the end", nullptr, R"([{"path": "", "components": {"TestLook#1": {}}}])",
       "no component 'TestLook#1' on 'Box': there are 1 'TestLook'"},
      {"overrides without a template", R"({"name": "Plain", "overrides": []})", nullptr,
       "object 'Plain': \"overrides\" belong to a template instance"},
      {"reference path that does not resolve",
       R"({"name": "Hand", "components": [{"type": "TestLinker", "fields": {"m_Target": {"ref": 1, "path": "Lid/Nope"}}}]})", nullptr,
       "Scenes/Bad.scene.json: object 'Hand', component 'TestLinker': field 'm_Target': reference "
       "{\"path\":\"Lid/Nope\",\"ref\":1}: no child 'Nope' on 'Lid'"},
      {"reference to a missing component",
       R"({"name": "Hand", "components": [{"type": "TestPointer", "fields": {"m_Any": {"ref": 1, "path": "Lid", "component": "TestLook"}}}]})", nullptr,
       "field 'm_Any': reference {\"component\":\"TestLook\",\"path\":\"Lid\",\"ref\":1}: no component 'TestLook' on 'Lid'"},
      {"reference into an object of the wrong class",
       R"({"name": "Hand", "components": [{"type": "TestPointer", "fields": {"m_Look": {"ref": 1, "path": "Lid"}}}]})", nullptr,
       "field 'm_Look': reference"},
      {"unknown reference key",
       R"({"name": "Hand", "components": [{"type": "TestLinker", "fields": {"m_Target": {"ref": 1, "paht": "Lid"}}}]})", nullptr,
       "field 'm_Target': reference {\"paht\":\"Lid\",\"ref\":1}: unknown key 'paht'"},
      {"path from a component", R"({"name": "Hand", "components": [{"type": "TestLinker", "id": 7,
       "fields": {"m_Peer": {"ref": 7, "path": "X"}}}]})", nullptr,
       "field 'm_Peer': reference {\"path\":\"X\",\"ref\":7}: a path or component starts at an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VantoTest::TestApp t;
    t.content().Write("Props/Chest.template.json", kChest);
    // The object is left open here so that the overrides can be added as one more key; the closing
    // brace follows after that.
    std::string box = R"({"id": 1, "name": "Box", "template": "Props/Chest")";
    if (c.overrides) box += std::string(R"(, "overrides": )") + c.overrides;
    box += "}";
    // The conditional needs its parentheses, since + binds tighter than ?:. Without a second
    // object the list holds Box alone, otherwise a comma and the object follow.
    std::string scene = R"({"objects": [)" + box + (c.object ? std::string(", ") + c.object : "") + "]}";
    std::size_t before = t.app().GetWorld().LiveObjectCount();
    try {
      // No file of this name is written; the name is passed along only so that the errors can show
      // it.
      Build(scene, "Scenes/Bad.scene.json");
      ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    EXPECT_EQ(t.app().GetWorld().LiveObjectCount(), before) << "what was built is freed";
  }
}

TEST(Content, AmbiguousNamesNeedAnIndex) {
  VantoTest::TestApp t;
  t.content().Write("Props/Row.template.json", kRow);
  struct Case {
    const char* overrides;
    const char* expected;  // empty: accepted
  };
  // An index is required only where a name repeats, but it is allowed on a unique one, as in
  // "Moon#0". With two stars the valid indices are 0 and 1, so "Star#2" is refused. An ambiguous
  // component is an error even when its override is empty, and the transform can be addressed like
  // a component.
  const Case cases[] = {
      {R"([{"path": "Star"}])", "child 'Star' is ambiguous on 'Row' (2 match); write 'Star#0' to 'Star#1'"},
      {R"([{"path": "Star#2"}])", "no child 'Star#2' on 'Row': there are 2 'Star'"},
      {R"([{"path": "Moon#0"}])", ""},
      {R"([{"path": "Star#0"}, {"path": "Star#1"}])", ""},
      {R"([{"path": "", "components": {"TestLook": {}}}])", "component 'TestLook' is ambiguous on 'Row' (2 match)"},
      {R"([{"path": "", "components": {"TestLook#0": {}, "Transform": {"position": [1, 0, 0]}}}])", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overrides);
    std::string scene = std::string(R"({"objects": [{"template": "Props/Row", "overrides": )") + c.overrides + "}]}";
    try {
      // The cases share one app, so the roots of an accepted scene are destroyed before the next
      // case builds its own.
      for (Stagebit* r : Build(scene)) t.app().GetWorld().DestroyNow(r, false);
      EXPECT_EQ(*c.expected, 0) << "accepted";
    } catch (const FormatError& e) {
      // Searching for an empty text succeeds in any message, so the find below cannot notice that
      // valid input was refused. This check does.
      EXPECT_NE(*c.expected, 0) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST(Content, TemplateFieldsAreCheckedWhenReadAndInstantiateThemselves) {
  VantoTest::TestApp t;
  t.content().Write("Props/Chest.template.json", kChest);
  // The three children cover a real path, null and the empty string; the last two must both read
  // as no template rather than fail.
  t.content().Write("Spawner.template.json", R"({"root": {"name": "Spawner", "children": [
    {"name": "Full", "components": [{"type": "TestPointer", "fields": {"m_Prefab": "Props/Chest"}}]},
    {"name": "Null", "components": [{"type": "TestPointer", "fields": {"m_Prefab": null}}]},
    {"name": "Empty", "components": [{"type": "TestPointer", "fields": {"m_Prefab": ""}}]}]}})");
  Stagebit* spawner = Instantiate("Spawner");
  auto* full = Child(spawner, "Full")->GetComponent<Pointer>();
  // Reading the field has already checked that the template exists, but no chest has been built
  // yet. That happens when Instantiate is called on the reference.
  ASSERT_TRUE(full->m_Prefab);
  EXPECT_EQ(full->m_Prefab.Path(), "Props/Chest");
  Stagebit* shelf = Stagebit::Create("Shelf");
  shelf->GetTransform()->Position({3, 0, 0});
  Stagebit* chest = full->m_Prefab.Instantiate(shelf->GetTransform());
  EXPECT_EQ(chest->GetTransform()->Parent(), shelf->GetTransform());
  EXPECT_EQ(Child(chest, "Lid/Knob")->GetComponent<Look>()->m_Sprite, "Sprites/knob");
  // The chest template gives its root no position, so the instance sits exactly on the shelf at
  // (3, 0, 0).
  EXPECT_EQ(chest->GetTransform()->Position(), Vector3(3, 0, 0));

  for (const char* none : {"Null", "Empty"}) {
    SCOPED_TRACE(none);
    const TemplateRef& ref = Child(spawner, none)->GetComponent<Pointer>()->m_Prefab;
    EXPECT_FALSE(ref);
    // Using an empty reference throws instead of returning null, so code with an optional template
    // has to test the reference first.
    EXPECT_THROW(ref.Instantiate(), NullReferenceError);
  }

  // A clone writes the path and reads it back.
  Stagebit* copy = Instantiate(spawner);
  EXPECT_EQ(Child(copy, "Full")->GetComponent<Pointer>()->m_Prefab.Path(), "Props/Chest");
  // Having no template must survive the round trip as well, without turning into an error on
  // reading.
  EXPECT_FALSE(Child(copy, "Null")->GetComponent<Pointer>()->m_Prefab);

  // Constructing a reference from code checks the path at once and throws ArgumentError. The same
  // missing template named in content surfaces as a FormatError that carries the file and field.
  EXPECT_THROW(TemplateRef("Props/Nope"), ArgumentError);
}

TEST(Content, OptionalFieldsReadNoneOrTheirValue) {
  struct Opt {
    std::optional<int> m_N;
    std::optional<std::string> m_S;
    // The starting value tells an absent key from null: without the key (1, 1) stays, while null
    // clears the member.
    std::optional<Vector2> m_At = Vector2(1, 1);
    void Fields(FieldVisitor& v) {
      v("m_N", m_N);
      v("m_S", m_S);
      v("m_At", m_At);
    }
  };
  struct Case {
    const char* json;
    std::optional<int> n;
    std::optional<std::string> s;
    std::optional<Vector2> at;
    const char* error;  // empty: read
  };
  // 0 and "" count as values, not as none. In the two error rows the empty braces only fill the
  // columns, as those rows are never compared.
  const Case cases[] = {
      {R"({})", std::nullopt, std::nullopt, Vector2(1, 1), ""},
      {R"({"m_N": 0, "m_S": "", "m_At": [2, 3]})", 0, "", Vector2(2, 3), ""},
      {R"({"m_N": null, "m_S": null, "m_At": null})", std::nullopt, std::nullopt, std::nullopt, ""},
      {R"({"m_N": "three"})", {}, {}, {}, "f.json: field 'm_N': expected integer, got string"},
      {R"({"m_At": [1]})", {}, {}, {}, "field 'm_At': expected 2 numbers, got 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    ContentContext ctx;
    ctx.file = "f.json";
    Opt o;
    Json in = Json::parse(c.json);
    // Built from a Json value the visitor reads; built from a pointer to one, as w is below, it
    // writes.
    FieldVisitor v(in, ctx);
    if (*c.error) {
      try {
        o.Fields(v);
        ADD_FAILURE() << "no error";
      } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
      continue;
    }
    o.Fields(v);
    EXPECT_EQ(o.m_N, c.n);
    EXPECT_EQ(o.m_S, c.s);
    EXPECT_EQ(o.m_At, c.at);
    // Written and read back, the same values.
    Json out = Json::object();
    FieldVisitor w(&out, ctx);
    o.Fields(w);
    Opt back;
    // This differs from the class default so that a key missing from the output is noticed. If
    // none were left out instead of written as null, (9, 9) would remain here and fail the
    // comparison.
    back.m_At = Vector2(9, 9);
    FieldVisitor r(out, ctx);
    back.Fields(r);
    EXPECT_EQ(back.m_N, c.n);
    EXPECT_EQ(back.m_S, c.s);
    EXPECT_EQ(back.m_At, c.at);
  }
}
