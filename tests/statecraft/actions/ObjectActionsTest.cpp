// The object actions through small machines in a scene and the real frame loop, and the content
// errors of the new actions' inputs.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "statecraft/FsmVariables.h"
#include "tests/statecraft/actions/ActionTestSupport.h"

using ActionTest::LoadObjects;
using ActionTest::MachineObject;
using ActionTest::State;

namespace {

// Runs actions that switch, find, reparent and instantiate objects, then checks the resulting
// tree, the world positions and the variables that store objects. The actions do their work on
// entering the first state, which happens inside LoadObjects, so many checks follow the load
// directly. A search by name sees active objects only, so tests that switch an object off reach it
// through the scene's root list. Problems that show up at run time leave a warning and let the
// machine go on, while the last test covers inputs that are refused when the scene loads.
Vanto::Stagebit* Find(const std::string& path) { return Vanto::Stagebit::Find(path); }

// The object an object variable of "Obj" holds, or null.
Vanto::Stagebit* Stored(const std::string& var) {
  // Var gives a default ObjectValue when the machine or the variable isn't found, so a misspelt
  // name here looks the same as a variable holding nothing.
  return ActionTest::Var<Statecraft::ObjectValue>("Obj", var).As<Vanto::Stagebit>();
}

}  // namespace

TEST(ObjectActions, SetActiveChangesTheObjectOrItsChildrenAndCanUndoOnExit) {
  // "Target" (id 2) has an active child "A" and an inactive child "B".
  const std::string target = R"({"id": 2, "name": "Target", "children": [{"name": "A"}, {"name": "B", "active": false}]})";
  struct Case {
    const char* what;
    const char* inputs;
    bool leave;  // send "Leave" after loading: the state goes to "Out"
    // The expected own flags of "Target", "A" and "B" at the end. They don't include the parent's
    // state: switching "Target" off leaves "A" expected as true.
    bool target, a, b;
  } cases[] = {
      {"deactivates the object", R"("activate": false)", false, false, true, false},
      {"deactivates the children instead", R"("activate": false, "children": true)", false, true, false, false},
      {"activates the children", R"("activate": true, "children": true)", false, true, true, true},
      {"keeps the change on exit by default", R"("activate": false)", true, false, true, false},
      {"undoes the change on exit", R"("activate": false, "resetOnExit": true)", true, true, true, false},
      {"undoes each child as it was", R"("activate": true, "children": true, "resetOnExit": true)", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantoTest::TestApp t;
    // The text ends in a comma after the reference, so each case's inputs must hold at least one
    // member.
    const std::string states = R"([{"name": "S", "actions": [{"type": "SetActive", "inputs": {"stagebit": {"ref": 2}, )" +
                               std::string(c.inputs) + R"(}}], "transitions": {"Leave": "Out"}}, {"name": "Out"}])";
    ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", states) + ", " + target + "]")) << ActionTest::Errors();
    // The action has already run in the loading frame, so the event leaves a state whose change is
    // in effect; the undo has something to undo.
    if (c.leave) ActionTest::MachineOn("Obj")->SendEvent("Leave");
    t.Step();
    Vanto::Transform* tt = nullptr;
    // In some cases "Target" is inactive at this point and a search by name would miss it.
    for (Vanto::Stagebit* root : Vanto::SceneManager::GetActiveScene().GetRootStagebits())
      if (root->Name() == "Target") tt = root->GetTransform();
    ASSERT_NE(tt, nullptr);
    EXPECT_EQ(tt->GetStagebit()->ActiveSelf(), c.target);
    EXPECT_EQ(tt->Find("A")->GetStagebit()->ActiveSelf(), c.a);
    // "B" starts inactive, which makes it the telling one for the undo: after activating both
    // children and leaving, it must be off again while "A" stays on. Switching both to the
    // opposite value would get "A" wrong.
    EXPECT_EQ(tt->Find("B")->GetStagebit()->ActiveSelf(), c.b);
    // Confirms that the flags were read in the intended state, before or after the exit.
    EXPECT_EQ(State("Obj"), c.leave ? "Out" : "S");
  }
}

// Switching its own object off makes the machine leave the state, and leaving is what triggers the
// undo. If that undo switched the object on again, the machine would start over and switch it off
// once more. The "entries" counter, raised before the switch, makes such a loop visible.
TEST(ObjectActions, SetActiveOnItsOwnObjectWithUndoDoesNotRestartItself) {
  VantoTest::TestApp t;
  ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", R"([
      {"name": "S", "actions": [{"type": "AddInt", "inputs": {"variable": {"var": "entries"}, "add": 1}},
                                {"type": "SetActive", "inputs": {"activate": false, "resetOnExit": true}}]}])",
                                                  R"([{"name": "entries", "type": "int"}])") +
                                 "]"))
      << ActionTest::Errors();
  // Extra frames give a restart the time to happen; a single look after loading could miss one
  // that comes a frame later.
  t.Step(3);
  Vanto::Stagebit* s = nullptr;
  for (Vanto::Stagebit* root : Vanto::SceneManager::GetActiveScene().GetRootStagebits())
    if (root->Name() == "Obj") s = root;
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->ActiveSelf());
  // Exactly one entry: the one made while loading.
  EXPECT_EQ(s->GetComponent<Statecraft::Fsm>()->Variables().Find("entries")->GetInt(), 1);
  // Reactivated from outside, it starts again and goes out again.
  s->SetActive(true);
  t.Step();
  EXPECT_FALSE(s->ActiveSelf());
  // The second entry comes from SetActive above. The count has gone from 1 to 2 and not further,
  // so the undo doesn't restart the machine on this round either.
  EXPECT_EQ(s->GetComponent<Statecraft::Fsm>()->Variables().Find("entries")->GetInt(), 2);
}

// Without a root the search covers the scene's active objects and takes a name or a path. With a
// root it looks only below it, also into inactive branches: "Deep" is missed by the first kind and
// found by the second. The root itself doesn't count as a result, and a path must follow the
// nesting, so "Leaf/Mid" finds nothing although both names exist.
TEST(ObjectActions, FindObjectSearchesTheSceneOrBelowARoot) {
  // Root (id 2) > Mid > Leaf, and Root > Off (inactive) > Deep; another root "Mid" comes later.
  const std::string tree = R"({"id": 2, "name": "Root", "children": [
      {"name": "Mid", "children": [{"name": "Leaf"}]},
      {"name": "Off", "active": false, "children": [{"name": "Deep"}]}]},
    {"name": "Other", "children": [{"name": "Leaf"}]})";
  struct Case {
    const char* inputs;
    const char* found;  // the path of the object found, or "" for none
  } cases[] = {
      {R"("name": "Mid")", "Root/Mid"},
      {R"("name": "Root/Mid/Leaf")", "Root/Mid/Leaf"},
      {R"("name": "Other/Leaf")", "Other/Leaf"},
      {R"("name": "Deep")", ""},  // the scene search sees active objects only
      {R"("name": "Nobody")", ""},
      {R"("root": {"ref": 2}, "name": "Leaf")", "Root/Mid/Leaf"},
      {R"("root": {"ref": 2}, "name": "Mid/Leaf")", "Root/Mid/Leaf"},
      {R"("root": {"ref": 2}, "name": "Deep")", "Root/Off/Deep"},
      {R"("root": {"ref": 2}, "name": "Root")", ""},
      {R"("root": {"ref": 2}, "name": "Leaf/Mid")", ""},
      {R"("name": {"var": "wanted"})", ""},  // an empty name finds nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    VantoTest::TestApp t;
    const std::string states =
        R"([{"name": "S", "actions": [{"type": "FindObject", "inputs": {)" + std::string(c.inputs) +
        R"(, "storeResult": {"var": "res"}, "found": "Yes", "notFound": "No"}}], "transitions": {"Yes": "Found", "No": "Missing"}},
            {"name": "Found"}, {"name": "Missing"}])";
    // res starts out holding an object, so a miss must clear it.
    const std::string vars = R"([{"name": "res", "type": "object", "value": {"ref": 2}}, {"name": "wanted", "type": "string"}])";
    ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", states, vars) + ", " + tree + "]")) << ActionTest::Errors();
    const std::string want = c.found;
    // The two outcomes send different events, so the state reached tells which of them the action
    // chose, apart from what it stored.
    EXPECT_EQ(State("Obj"), want.empty() ? "Missing" : "Found");
    Vanto::Stagebit* got = Stored("res");
    if (want.empty()) {
      EXPECT_EQ(got, nullptr);
    } else {
      // Fatal, so that a failed search is reported as such and not as a mismatch with the expected
      // object.
      ASSERT_NE(got, nullptr);
      Vanto::Stagebit* expected = nullptr;
      // The inactive branch is out of reach of the scene search; walk to it.
      Vanto::Transform* root = Find("Root")->GetTransform();
      // Comparing the objects themselves, not their names, matters here because the tree has two
      // objects called "Leaf".
      expected = want == "Root/Off/Deep" ? root->Find("Off/Deep")->GetStagebit() : Find(want);
      EXPECT_EQ(got, expected);
    }
  }
}

// "Kid" starts at world (11, 1), from 10 + 1 and 0 + 1. Keeping the world position leaves it there
// under either parent. Keeping the local (1, 1) instead puts it under P2 at (0 + 2 * 1, 5 + 2 * 1)
// = (2, 7), or at (1, 1) as a root. Resetting the local position puts it on P2's own origin, (0,
// 5).
TEST(ObjectActions, SetParentMovesTheObjectUnderItsNewParent) {
  // P1 (id 2) at (10, 0) holds "Kid" at local (1, 1); P2 (id 3) at (0, 5), scaled by 2.
  const std::string scene = R"({"id": 2, "name": "P1", "position": [10, 0, 0], "children": [{"id": 4, "name": "Kid", "position": [1, 1, 0]}]},
    {"id": 3, "name": "P2", "position": [0, 5, 0], "scale": [2, 2, 1]})";
  struct Case {
    const char* inputs;
    const char* parent;  // "" for a root
    // Only x and y are compared below.
    Vanto::Vector3 world;
  } cases[] = {
      {R"("parent": {"ref": 3})", "P2", {11, 1, 0}},
      {R"("parent": {"ref": 3}, "worldPositionStays": false)", "P2", {2, 7, 0}},
      {R"("parent": {"ref": 3}, "resetLocalPosition": true)", "P2", {0, 5, 0}},
      {R"("parent": null)", "", {11, 1, 0}},
      {R"("parent": null, "worldPositionStays": false)", "", {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    VantoTest::TestApp t;
    const std::string states = R"([{"name": "S", "actions": [{"type": "SetParent", "inputs": {"stagebit": {"ref": 4}, )" +
                               std::string(c.inputs) + R"(}}], "transitions": {"FINISHED": "Done"}}, {"name": "Done"}])";
    ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", states) + ", " + scene + "]")) << ActionTest::Errors();
    EXPECT_EQ(State("Obj"), "Done");
    // The path already requires the new parent, so a "Kid" left under P1 is not found and the test
    // stops at the next line.
    Vanto::Stagebit* kid = Find(std::string(c.parent).empty() ? "Kid" : std::string(c.parent) + "/Kid");
    ASSERT_NE(kid, nullptr);
    Vanto::Transform* p = kid->GetTransform()->Parent();
    // A root has no parent transform, which is matched by the empty name in the table.
    EXPECT_EQ(p ? p->GetStagebit()->Name() : "", c.parent);
    Vanto::Vector3 w = kid->GetTransform()->Position();
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
  }
}

// Putting "Top" under its own child would close a loop in the tree. The action must leave the tree
// alone, warn once and still finish, so the machine reaches "Done" in the loading frame.
TEST(ObjectActions, SetParentRefusesToMakeAnObjectItsOwnDescendant) {
  VantoTest::TestApp t;
  ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", R"([
      {"name": "S", "actions": [{"type": "SetParent", "inputs": {"stagebit": {"ref": 2}, "parent": {"ref": 3}}}],
       "transitions": {"FINISHED": "Done"}}, {"name": "Done"}])") +
                                 R"(, {"id": 2, "name": "Top", "children": [{"id": 3, "name": "Under"}]}])"))
      << ActionTest::Errors();
  EXPECT_EQ(State("Obj"), "Done");
  EXPECT_NE(Find("Top/Under"), nullptr) << "the tree is as it was";
  ASSERT_EQ(Statecraft::FsmGlobals::Warnings().size(), 1u);
  // Only the part naming both objects is compared; the full message is printed if it isn't there.
  EXPECT_NE(Statecraft::FsmGlobals::Warnings()[0].message.find("'Top' cannot become a child of 'Under'"), std::string::npos)
      << Statecraft::FsmGlobals::Warnings()[0].message;
}

// A quarter turn takes a local (x, y) to (-y, x), and P adds (10, 0). The template's own (1, 2)
// under P thus lands at (10 - 2, 1) = (8, 1), and a position of (5, 6) in "Self" space at (10 - 6,
// 5) = (4, 5). In "World" space the same (5, 6) is taken as it is, whatever the parent.
TEST(ObjectActions, InstantiateTemplatePlacesTheCopyAndStoresIt) {
  // The template's root sits at (1, 2); the parent "P" (id 2) is at (10, 0), turned a quarter.
  struct Case {
    // Appended after storeResult, so each non-empty text begins with a comma and the first case
    // can be left empty.
    const char* inputs;
    bool underParent;
    Vanto::Vector3 world;
  } cases[] = {
      {"", false, {1, 2, 0}},
      {R"(, "position": [5, 6])", false, {5, 6, 0}},
      {R"(, "parent": {"ref": 2})", true, {8, 1, 0}},
      {R"(, "parent": {"ref": 2}, "position": [5, 6], "space": "World")", true, {5, 6, 0}},
      {R"(, "parent": {"ref": 2}, "position": [5, 6], "space": "Self")", true, {4, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs);
    VantoTest::TestApp t;
    // Written before the scene loads, because a constant template path that doesn't exist is
    // refused while loading.
    t.content().Write("Things/Box.template.json", R"({"root": {"name": "Box", "position": [1, 2, 0]}})");
    const std::string states = R"([{"name": "S", "actions": [{"type": "InstantiateTemplate", "inputs": {"template": "Things/Box", "storeResult": {"var": "made"})" +
                               std::string(c.inputs) + R"(}}], "transitions": {"FINISHED": "Done"}}, {"name": "Done"}])";
    ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", states, R"([{"name": "made", "type": "object"}])") +
                                   R"(, {"id": 2, "name": "P", "position": [10, 0, 0], "rotation": [0, 0, 90]}])"))
        << ActionTest::Errors();
    EXPECT_EQ(State("Obj"), "Done");
    Vanto::Stagebit* made = Stored("made");
    ASSERT_NE(made, nullptr);
    // Checks three things at once: the copy keeps the template's name, it hangs where it should,
    // and the stored object is that copy.
    EXPECT_EQ(made, Find(c.underParent ? "P/Box" : "Box"));
    Vanto::Vector3 w = made->GetTransform()->Position();
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
  }
}

// The path is known only when the action runs, so the scene loads and the miss becomes a warning.
// The same path written as a constant input is a content error in the next test.
TEST(ObjectActions, InstantiateTemplateOfAMissingPathInAVariableWarnsAndGoesOn) {
  VantoTest::TestApp t;
  ASSERT_TRUE(LoadObjects(t, "[" + MachineObject("Obj", R"([
      {"name": "S", "actions": [{"type": "InstantiateTemplate", "inputs": {"template": {"var": "path"}, "storeResult": {"var": "made"}}}],
       "transitions": {"FINISHED": "Done"}}, {"name": "Done"}])",
                                                  R"([{"name": "path", "type": "string", "value": "Things/Gone"},
                                                      {"name": "made", "type": "object"}])") +
                                 "]"))
      << ActionTest::Errors();
  EXPECT_EQ(State("Obj"), "Done");
  // Nothing was made, so the variable must hold no object when the machine goes on.
  EXPECT_EQ(Stored("made"), nullptr);
  ASSERT_EQ(Statecraft::FsmGlobals::Warnings().size(), 1u);
  EXPECT_EQ(Statecraft::FsmGlobals::Warnings()[0].message, "no object template \"Things/Gone\"");
}

// Each row breaks one input of one action and expects the load to fail with an error that leads to
// the exact spot. The rows cover unknown input names, required inputs left out, variables of the
// wrong kind and constant paths or names that don't exist.
TEST(StandardActions, BadInputsAreContentErrorsNamingFileMachineStateAndAction) {
  struct Case {
    const char* action;  // the action's JSON
    std::string error;   // after "..., action #1 '<type>': "
  } cases[] = {
      {R"({"type": "SetActive", "inputs": {"activated": true}})", "unknown input 'activated'"},
      {R"({"type": "FindObject", "inputs": {"name": "A", "storeResult": null}})",
       "input 'storeResult' must be bound to a variable of kind object"},
      {R"({"type": "FindObject", "inputs": {"storeResult": {"var": "o"}}})", "input 'name' needs an object name or path"},
      {R"({"type": "FindObject", "inputs": {"name": "A", "storeResult": {"var": "f"}}})",
       "field 'storeResult': variable \"f\" is float, not object"},
      {R"({"type": "InstantiateTemplate", "inputs": {"template": "Things/Gone"}})", "no object template \"Things/Gone\""},
      {R"({"type": "InstantiateTemplate", "inputs": {"template": "../Box"}})", "input 'template': Resource path"},
      {R"({"type": "InstantiateTemplate", "inputs": {"template": "Things/Box", "storeResult": "Things/Box"}})",
       "input 'storeResult' must be bound to a variable of kind object"},
      {R"({"type": "SetParent", "inputs": {"parent": {"var": "f"}}})", "field 'parent': variable \"f\" is float, not object"},
      {R"({"type": "SetPosition", "inputs": {"x": {"var": "o"}}})", "field 'x': variable \"o\" is object, not float"},
      {R"({"type": "MoveTo", "inputs": {"time": 1}})", "inputs 'vector', 'x', 'y' and 'z' are all none"},
      {R"({"type": "SetScale", "inputs": {"space": "World"}})", "unknown input 'space'"},
      {R"({"type": "SetColor", "inputs": {"color": {"var": "f"}}})", "field 'color': variable \"f\" is float, not color"},
      {R"({"type": "SetSprite", "inputs": {}})", "input 'sprite' needs a sprite path"},
      {R"({"type": "SetSprite", "inputs": {"sprite": "Sprites/Gone"}})", "no sprite \"Sprites/Gone\""},
      {R"({"type": "SetSortingOrder", "inputs": {"layerName": "Nope"}})", "no sorting layer \"Nope\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    VantoTest::TestApp t;
    // Makes "Things/Box" a real template, so the row with a constant storeResult fails for that
    // input and not for its template.
    t.content().Write("Things/Box.template.json", R"({"root": {"name": "Box"}})");
    // The expected error names the action's type, which is read from the row itself so that the
    // two can't drift apart.
    const std::string type = Vanto::Json::parse(c.action)["type"].get<std::string>();
    // Declares "o" as an object and "f" as a float. The rows bind them where the other kind is
    // needed, so the complaint is about the kind and not about an unknown variable.
    EXPECT_FALSE(LoadObjects(t, "[" + MachineObject("Obj", std::string(R"([{"name": "S", "actions": [)") + c.action + "]}]",
                                                    R"([{"name": "o", "type": "object"}, {"name": "f", "type": "float"}])") +
                                    "]"));
    // Here the state is called "S", and each row has a single action, hence the fixed "#1".
    const std::string want = "Scenes/A.scene.json: object 'Obj', component 'Fsm', machine 'M', state 'S', action #1 '" + type +
                             "': " + c.error;
    EXPECT_TRUE(Vanto::Debug::Contains(want, Vanto::LogLevel::Error)) << "expected: " << want << "\nlogged:\n" << ActionTest::Errors();
  }
}
