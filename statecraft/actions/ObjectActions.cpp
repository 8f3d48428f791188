// Standard actions on objects: activating them, finding them by name or path, changing their
// parent and making them from templates.
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/Errors.h"
#include "engine/core/Resources.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "statecraft/Fsm.h"
#include "statecraft/actions/ActionSupport.h"
#include "statecraft/actions/ObjectSupport.h"

namespace Statecraft::Actions {

namespace {

// Switches objects on and off, finds them, moves them to another parent and makes new ones from
// templates, each action doing its work on entry and then finishing. Objects come in through
// ObjectOrWarn or StagebitOf and go out through ValueOf into a variable, so the result of one
// action can be the input of the next. An input that holds something other than a scene object
// brings a warning, and the action still finishes. SetActive alone carries state from entry to
// exit: it notes what it is about to switch, and OnExit uses that list to undo it.
class SetActive : public FsmAction {
public:
  FsmOwnerDefault stagebit;
  FsmBool activate;
  FsmBool children;
  FsmBool resetOnExit;
  void Reset() override {
    stagebit = FsmOwnerDefault::Owner();
    activate = true;
    children = false;
    resetOnExit = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("activate", activate);
    v("children", children);
    v("resetOnExit", resetOnExit);
  }
  void OnEnter() override {
    // Emptied even when no object is found, so that OnExit cannot restore objects noted on an
    // earlier visit to the state.
    changed_.clear();
    if (Vanto::Stagebit* s = ObjectOrWarn(*this, stagebit)) {
      if (children.Value()) {
        Vanto::Transform* t = s->GetTransform();
        for (int i = 0; i < t->ChildCount(); ++i) changed_.push_back({t->GetChild(i)->GetStagebit(), false});
      } else {
        changed_.push_back({s, false});
      }
      // Every previous state is noted before anything changes: deactivating the machine's own
      // object runs its exit step from inside this loop.
      for (Change& c : changed_) c.was = c.object->ActiveSelf();
      // Read once, so code that runs during the switching cannot give the later objects a
      // different value.
      const bool on = activate.Value();
      // Goes by index and reads the size again each time because OnExit may empty the list from
      // inside SetActive. If switching entry 0 of 3 leaves the state with `resetOnExit` set, the
      // size is 0 when i becomes 1 and the loop ends; the iterators of a range loop would be
      // invalid by then.
      for (std::size_t i = 0; i < changed_.size(); ++i)
        if (Vanto::Stagebit* o = changed_[i].object.Get()) o->SetActive(on);
    }
    Finish();
  }
  void OnExit() override {
    if (!resetOnExit.Value()) return;
    // Works on a local copy, so a SetActive below that leads back into this action finds an empty
    // list and cannot disturb this loop.
    std::vector<Change> changed = std::move(changed_);
    changed_.clear();
    Vanto::Stagebit* owner = Owner();
    for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
      Vanto::Stagebit* o = it->object.Get();
      if (!o) continue;
      // The state is left because the machine's own object went inactive: reactivating it (or a
      // parent) from here would restart the machine inside its own deactivation.
      if (owner && !owner->ActiveInHierarchy() && owner->GetTransform()->IsChildOf(o->GetTransform())) continue;
      o->SetActive(it->was);
    }
  }

private:
  struct Change {
    // A reference instead of a pointer: the object may be destroyed between entry and exit, and is
    // then skipped.
    Vanto::Ref<Vanto::Stagebit> object;
    // The object's own flag, not whether it is active in the hierarchy. The false given when the
    // entry is made is a filler until ActiveSelf is read.
    bool was;
  };
  std::vector<Change> changed_;
};

// Depth first, children in order; the root itself is not a candidate.
Vanto::Stagebit* FindBelow(Vanto::Transform* root, const std::string& name) {
  // If the root has the children A and X, and A has a child X of its own, a search for X returns
  // the one below A, because A's subtree is finished before the next child is looked at.
  for (int i = 0; i < root->ChildCount(); ++i) {
    Vanto::Transform* c = root->GetChild(i);
    if (c->GetStagebit()->Name() == name) return c->GetStagebit();
    if (Vanto::Stagebit* s = FindBelow(c, name)) return s;
  }
  return nullptr;
}

class FindObject : public FsmAction {
public:
  FsmObject root;
  FsmString name;
  FsmObject storeResult;
  FsmEvent found;
  FsmEvent notFound;
  void Reset() override {
    root.SetNone();
    name = std::string();
    storeResult.SetNone();
    found = notFound = {};
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("root", root);
    v("name", name);
    v("storeResult", storeResult);
    v("found", found);
    v("notFound", notFound);
  }
  std::string InputProblem() const override {
    if (!name.Variable() && name.Value().empty()) return "input 'name' needs an object name or path";
    // Asked without a test for none, since a search without a place for its result is a problem
    // here; InstantiateTemplate lets its result go unstored.
    return NeedsVariable(storeResult, "storeResult");
  }
  void OnEnter() override {
    Vanto::Stagebit* result = nullptr;
    const std::string& n = name.Value();
    // An empty name can still arrive from a variable. It skips the search without a warning and
    // ends as not found.
    if (!n.empty()) {
      if (root.Value().IsNone()) {
        result = Vanto::Stagebit::Find(n);
      } else if (Vanto::Stagebit* r = StagebitOf(root.Value())) {
        Vanto::Transform* t = r->GetTransform();
        // "Arm/Hand" goes to Transform::Find as a path from the root, while plain "Hand" is looked
        // for at any depth by FindBelow.
        if (n.find('/') != std::string::npos) {
          Vanto::Transform* f = t->Find(n);
          result = f ? f->GetStagebit() : nullptr;
        } else {
          result = FindBelow(t, n);
        }
      } else {
        LogWarning("input 'root' holds no scene object");
      }
    }
    // Stored before the event is sent, so whatever the event sets off reads the new value. A
    // failed search overwrites an older result with none.
    storeResult.Value(ValueOf(result));
    SendEvent(result ? found : notFound);
    Finish();
  }
};

class SetParent : public FsmAction {
public:
  FsmOwnerDefault stagebit;
  FsmObject parent;
  FsmBool worldPositionStays;
  FsmBool resetLocalPosition;
  void Reset() override {
    stagebit = FsmOwnerDefault::Owner();
    parent.SetNone();
    worldPositionStays = true;
    resetLocalPosition = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("parent", parent);
    v("worldPositionStays", worldPositionStays);
    v("resetLocalPosition", resetLocalPosition);
  }
  void OnEnter() override {
    Run();
    Finish();
  }

private:
  void Run() {
    Vanto::Stagebit* s = ObjectOrWarn(*this, stagebit);
    if (!s) return;
    // Stays null when `parent` is none, which makes the object a root of the scene.
    Vanto::Transform* p = nullptr;
    if (!parent.Value().IsNone()) {
      Vanto::Stagebit* ps = StagebitOf(parent.Value());
      if (!ps) {
        LogWarning("input 'parent' holds no scene object");
        return;
      }
      p = ps->GetTransform();
      // Refuses a parent that would close a loop in the hierarchy; the object itself counts as
      // below itself in this test.
      if (p->IsChildOf(s->GetTransform())) {
        LogWarning("'" + s->Name() + "' cannot become a child of '" + ps->Name() + "', which is itself or below it");
        return;
      }
    }
    Vanto::Transform* t = s->GetTransform();
    // The parent has to change before the local position is cleared, because keeping the world
    // placement computes a new local position. An object at x 5 put under an unrotated, unscaled
    // parent at x 3 gets local x 2; the reset then makes that 0, so it ends at world x 3.
    t->SetParent(p, worldPositionStays.Value());
    if (resetLocalPosition.Value()) t->LocalPosition({});
  }
};

class InstantiateTemplate : public FsmAction {
public:
  FsmString templatePath;
  FsmObject parent;
  FsmVector3 position;
  FsmEnum<Space> space;
  FsmObject storeResult;
  void Reset() override {
    templatePath = std::string();
    parent.SetNone();
    position.SetNone();
    space = Space::Self;
    storeResult.SetNone();
  }
  void Fields(Vanto::FieldVisitor& v) override {
    // The input is called "template" in the field list and in the messages; the member needs
    // another name because that word is a C++ keyword.
    v("template", templatePath);
    v("parent", parent);
    v("position", position);
    v("space", space);
    v("storeResult", storeResult);
  }
  std::string InputProblem() const override {
    if (!storeResult.IsNone() && !storeResult.Variable()) return NeedsVariable(storeResult, "storeResult");
    if (templatePath.Variable()) return {};
    return TemplateProblem(templatePath.Value());
  }
  void OnEnter() override {
    try {
      Run();
    } catch (...) {
      // A broken template is logged by the machine as an error; the state still goes on.
      Finish();
      throw;
    }
    Finish();
  }

private:
  // Returns an empty string when the template exists. InputProblem uses it for a fixed path, Run
  // for the path as it is on entry. An ArgumentError about the path becomes text here; other
  // exceptions pass through.
  static std::string TemplateProblem(const std::string& path) {
    if (path.empty()) return "input 'template' needs an object template path";
    try {
      if (!Vanto::Resources::Exists<Vanto::TemplateAsset>(path)) return "no object template \"" + path + "\"";
    } catch (const Vanto::ArgumentError& e) {
      return std::string("input 'template': ") + e.what();
    }
    return {};
  }
  void Run() {
    if (std::string problem = TemplateProblem(templatePath.Value()); !problem.empty()) {
      LogWarning(problem);
      return;
    }
    Vanto::Transform* p = nullptr;
    if (!parent.Value().IsNone()) {
      Vanto::Stagebit* ps = StagebitOf(parent.Value());
      if (!ps) {
        LogWarning("input 'parent' holds no scene object");
        return;
      }
      p = ps->GetTransform();
    }
    // Under a parent the template keeps its own local position, rotation and scale.
    Vanto::Stagebit* made = Vanto::Instantiate(templatePath.Value(), p, false);
    // Set after the parent, so Self has something to be relative to. Under an unrotated, unscaled
    // parent at x 10, a position of x 1 ends at world x 11 with Self and at world x 1 with World.
    if (!position.IsNone()) {
      if (space.Value() == Space::World) made->GetTransform()->Position(position.Value());
      else made->GetTransform()->LocalPosition(position.Value());
    }
    storeResult.Value(ValueOf(made));
  }
};

// Being constexpr it is ready before the registrations below, whose constructors take it during
// static initialization.
constexpr const char* G = "Objects";
RegisterAction<SetActive> regSetActive(
    "SetActive", G,
    "Activates (`activate` true) or deactivates `stagebit`, or with `children` each of its direct children "
    "instead; `resetOnExit` puts back what it changed when the state is left.");
RegisterAction<FindObject> regFindObject(
    "FindObject", G,
    "Finds the object `name` (an \"A/B\" path, or a name searched through the whole subtree) below `root`, inactive "
    "ones too, or among the active objects of the loaded scenes when `root` is none; stores it (or none) in "
    "`storeResult` and sends `found` or `notFound`.");
RegisterAction<SetParent> regSetParent(
    "SetParent", G,
    "Makes `parent` the parent of `stagebit` (none: a root of the scene), keeping its world placement with "
    "`worldPositionStays`; `resetLocalPosition` then puts it at the parent's origin.");
RegisterAction<InstantiateTemplate> regInstantiateTemplate(
    "InstantiateTemplate", G,
    "Makes an object from the object template `template` under `parent` (none: at the scene root), at `position` "
    "(`space` World, or Self: relative to the parent; none keeps the template's), and stores it in `storeResult`.");

}  // namespace

}  // namespace Statecraft::Actions
