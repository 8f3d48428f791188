/*
 * Turns scene and template JSON into staged object trees, and live trees back into JSON so that a
 * clone is a write followed by a build. ContentBuilder's Build creates objects and components and
 * queues their fields in pending_; ReadFields must follow once the whole tree exists, and Abort
 * undoes a build that threw. A template inside a file gets its own nested builder, so its ids stay
 * apart from the file's. Finish wraps this sequence for the Instantiate calls and then places and
 * activates the root, while BuildScene leaves its roots staged for the caller.
 */
#include "engine/core/Content.h"

#include <unordered_set>

#include "engine/core/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneTable.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Vanto {
namespace {

// Checks the outer shape here so that later code can index "objects" or "root" without testing for
// them again.
std::shared_ptr<Asset> ParseJsonFile(const ResourceFile& f, bool scene) {
  Json j = ParseJson(f.bytes, f.file);
  if (scene) {
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
      throw FormatError(f.file + ": a scene needs {\"objects\": [...]}.");
    return std::make_shared<SceneAsset>(std::move(j));
  }
  if (!j.is_object() || !j.contains("root") || !j["root"].is_object())
    throw FormatError(f.file + ": a template needs {\"root\": {...}}.");
  return std::make_shared<TemplateAsset>(std::move(j));
}

RegisterResourceLoader<TemplateAsset> templateLoader({".template.json"},
                                                     [](const ResourceFile& f) { return ParseJsonFile(f, false); });
RegisterResourceLoader<SceneAsset> sceneLoader({".scene.json"}, [](const ResourceFile& f) { return ParseJsonFile(f, true); });

const std::unordered_set<std::string> kObjectKeys = {"id",       "name",      "tag",        "layer",    "active",
                                                     "hidden",   "position",  "rotation",   "scale",    "transform",
                                                     "components", "children", "template", "overrides"};
const std::unordered_set<std::string> kOverrideKeys = {"path",   "name",     "tag",      "layer", "active",
                                                       "hidden", "position", "rotation", "scale", "components"};

// "Star#2" -> ("Star", 2); false when the name has no "#<digits>" ending.
bool SplitIndex(std::string_view part, std::string_view& base, std::size_t& index) {
  auto hash = part.rfind('#');
  if (hash == std::string_view::npos || hash + 1 == part.size()) return false;
  std::size_t n = 0;
  for (char c : part.substr(hash + 1)) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + std::size_t(c - '0');
    // Stops before n can overflow. A larger number counts as part of the name, so "Star#2000000"
    // is looked up only as written.
    if (n > 1000000) return false;
  }
  base = part.substr(0, hash);
  index = n;
  return true;
}

// Picks one of the candidates named exactly `part`, or the n-th of those named by its "#n" base.
template <class T, class NameOf>
T* PickNamed(const std::vector<T*>& all, std::string_view part, NameOf nameOf, const std::string& what,
             const std::string& under) {
  // An exact name wins over an index: with one child really called "Star#1", that child is
  // returned. Otherwise, with two children called "Star", "Star#1" splits into "Star" and 1, both
  // land in indexed and the second is returned.
  std::vector<T*> exact, indexed;
  std::string_view base;
  std::size_t index = 0;
  bool hasIndex = SplitIndex(part, base, index);
  for (T* t : all) {
    std::string name = nameOf(t);
    if (name == part) exact.push_back(t);
    else if (hasIndex && name == base) indexed.push_back(t);
  }
  std::string p(part);
  if (exact.size() == 1) return exact.front();
  if (exact.size() > 1)
    throw FormatError(what + " '" + p + "' is ambiguous on " + under + " (" + std::to_string(exact.size()) +
                      " match); write '" + p + "#0' to '" + p + "#" + std::to_string(exact.size() - 1) + "'");
  if (hasIndex && index < indexed.size()) return indexed[index];
  if (hasIndex && !indexed.empty())
    throw FormatError("no " + what + " '" + p + "' on " + under + ": there are " + std::to_string(indexed.size()) +
                      " '" + std::string(base) + "'");
  throw FormatError("no " + what + " '" + p + "' on " + under);
}

int LayerFrom(const Json& j, ContentContext& ctx) {
  // An unsigned value is compared as 64 bits before it becomes an int; 4294967296 narrowed first
  // could come out as 0 and pass.
  if (j.is_number_integer()) {
    // Layers are bit positions in masks.
    if (j.is_number_unsigned() ? j.get<std::uint64_t>() <= 31 : (j.get<std::int64_t>() >= 0 && j.get<std::int64_t>() <= 31))
      return j.get<int>();
  }
  if (j.is_string()) {
    static const std::pair<const char*, int> names[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2},
                                                        {"Water", 4},   {"UI", 5}};
    for (auto& [n, v] : names)
      if (j.get<std::string>() == n) return v;
  }
  ctx.Fail("layer must be a number 0-31 or a known layer name, got " + j.dump());
}

}  // namespace

// Builds the objects of one file or one template instance. Call Build for each root, then
// ReadFields once; if either throws, call Abort. The JSON passed to Build must outlive ReadFields,
// because queued fields point into it.
class ContentBuilder {
public:
  ContentBuilder(std::string file, int sceneId, bool allowHandles) : sceneId_(sceneId) {
    ctx_.file = std::move(file);
    ctx_.allowHandles = allowHandles;
  }

  // Creates one object with its components and, by recursion, its children. With a template, a
  // nested builder makes the object and the keys given here are applied on top; without one, the
  // object is made from this description. Component fields are queued, not read.
  Stagebit* Build(const Json& obj, Transform* parent) {
    if (!obj.is_object()) ctx_.Fail("an object description must be a JSON object, got " + obj.dump());
    std::string name = "New Stagebit";
    if (obj.contains("name")) {
      if (!obj["name"].is_string()) ctx_.Fail("an object name must be text, got " + obj["name"].dump());
      name = obj["name"].get<std::string>();
    }
    std::string where = "object '" + name + "'";
    // Building recurses once per level; a file nesting thousands of objects would overflow the stack.
    struct Level {
      int& n;
      // Takes the level back on every way out of Build, exceptions included. n is bound to
      // objects_ itself, since pre-increment yields the member.
      ~Level() { --n; }
    } level{++objects_};
    // This object is already counted, so level 64 passes and level 65 fails.
    if (objects_ > kMaxObjectDepth)
      Fail(where, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (!kObjectKeys.count(it.key())) Fail(where, "unknown key '" + it.key() + "'");

    Stagebit* s = nullptr;
    Json transformFields = Json::object();
    if (obj.contains("template")) {
      if (!obj["template"].is_string()) Fail(where, "\"template\" must be a path");
      std::string path = obj["template"].get<std::string>();
      std::shared_ptr<TemplateAsset> tmpl;
      try {
        tmpl = Resources::Load<TemplateAsset>(path);
      } catch (const ArgumentError& e) {
        Fail(where, e.what());
      }
      if (!tmpl) Fail(where, "unknown template \"" + path + "\"");
      // Template depth needs its own count: a template whose root names itself stays on the same
      // object level each time, so the object limit would never stop it.
      if (++depth_ > 32) Fail(where, "templates nest deeper than 32 levels (a template that includes itself?)");
      // Stored before it builds, so that Abort reaches the half-built objects if the nested Build
      // throws.
      nested_.push_back(std::make_unique<ContentBuilder>(path + ".template.json", sceneId_, false));
      nested_.back()->keep_ = tmpl;  // its fields are read from the template's text after this
      // Both counts go on inside the nested builder. For an object on level 3, objects_ starts at
      // 2 there and the template root's own Build raises it to 3 again.
      nested_.back()->depth_ = depth_;
      // The template's root is this object, on this level.
      nested_.back()->objects_ = objects_ - 1;
      s = nested_.back()->Build(tmpl->json["root"], parent);
      --depth_;
      // Without a name here the template's own name stays; the default set above is not given to
      // the object.
      if (obj.contains("name")) s->Name(name);
      if (obj.contains("overrides"))
        ApplyOverrides(s, obj["overrides"], "object '" + s->Name() + "' (template \"" + path + "\")");
    } else {
      if (obj.contains("overrides")) Fail(where, "\"overrides\" belong to a template instance");
      s = NewStagebit(name, obj, where);
      if (parent) s->GetTransform()->SetParent(parent, false);
      if (obj.contains("transform") && obj["transform"].contains("fields")) {
        const Json& f = obj["transform"]["fields"];
        if (!f.is_object()) Fail(where, "transform fields must be an object");
        transformFields = f;
      }
    }
    where = "object '" + s->Name() + "'";
    // These shorthand keys replace the same keys taken from the transform's fields.
    for (const char* key : {"position", "rotation", "scale"})
      if (obj.contains(key)) transformFields[key] = obj[key];
    // Over a template's root only the named transform fields change.
    if (!transformFields.empty())
      pending_.push_back(
          {s->GetTransform(), nullptr, std::move(transformFields), where + ", transform", obj.contains("template")});
    // Runs after the overrides, so the instance's own tag, layer, active and hidden win over an
    // override whose path is empty.
    ApplyObjectKeys(s, obj, where);
    if (obj.contains("id")) Register(obj["id"], s, where);

    if (obj.contains("components")) {
      const Json& list = obj["components"];
      if (!list.is_array()) Fail(where, "components must be a list");
      for (const Json& cj : list) AddComponent(s, cj, where);
    }
    if (obj.contains("children")) {
      const Json& list = obj["children"];
      if (!list.is_array()) Fail(where, "children must be a list");
      // Children of a template instance are added after its overrides were resolved, so override
      // paths cannot name them.
      for (const Json& child : list) Build(child, s->GetTransform());
    }
    return s;
  }

  void ReadFields() {
    // Nested builders go first: a template's own fields must be in place before the overrides
    // queued here are read over them.
    for (auto& n : nested_) n->ReadFields();
    for (auto& p : pending_) {
      Ref<Component> keep(p.component);
      if (!keep) continue;
      // Set before reading, so that an error raised through the context names this component.
      ctx_.where = std::move(p.where);
      FieldVisitor v(p.fields ? *p.fields : p.owned, ctx_);
      // An override reads over the template's fields, so it need not repeat the required ones.
      if (p.partial) v.DeferRequired();
      p.component->Fields(v);
      auto unknown = v.UnknownKeys();
      if (!unknown.empty()) ctx_.Fail("unknown field '" + unknown.front() + "'");
    }
  }

  ContentContext& Context() { return ctx_; }

  // Frees everything built so far, without notifications.
  void Abort() {
    // A template's objects are listed in its own builder, not in this created_, so the nested
    // builders need their own call.
    for (auto& n : nested_) n->Abort();
    // These are Refs, since an object may already be gone when its turn comes; Get is then null.
    for (auto& r : created_)
      if (Stagebit* s = r.Get()) App::Require().GetWorld().DestroyNow(s, false);
    created_.clear();
  }

private:
  // Fields are read from the content's own text where it has them (the scene or template
  // stays loaded while it is built); only fields gathered here are owned.
  struct Pending {
    Component* component;
    // Null when the values are in owned.
    const Json* fields;
    Json owned;
    std::string where;
    bool partial = false;  // read over fields already read (overrides)
  };

  // tag, layer, active and hidden of an object description or an override.
  void ApplyObjectKeys(Stagebit* s, const Json& obj, const std::string& where) {
    if (obj.contains("tag")) {
      if (!obj["tag"].is_string()) Fail(where, "tag must be text");
      s->Tag(obj["tag"].get<std::string>());
    }
    if (obj.contains("layer")) {
      // LayerFrom fails through the context and not through Fail, so the place is set first.
      ctx_.where = where;
      s->Layer(LayerFrom(obj["layer"], ctx_));
    }
    if (obj.contains("active")) {
      if (!obj["active"].is_boolean()) Fail(where, "active must be true or false");
      s->activeSelf_ = obj["active"].get<bool>();
    }
    if (obj.contains("hidden")) {
      if (!obj["hidden"].is_boolean()) Fail(where, "hidden must be true or false");
      s->Hidden(obj["hidden"].get<bool>());
    }
  }

  // Changes objects inside a template instance. Every path is found before any override
  // applies, so paths name the objects as the template names them. Fields are read after the
  // template's own (and in this file's context: references are to this file's ids).
  void ApplyOverrides(Stagebit* instance, const Json& list, const std::string& where) {
    if (!list.is_array()) Fail(where, "overrides must be a list");
    // Both run in step with list: entry i of each belongs to override i. Finding the targets first
    // means that one override may rename "Lid" to "Top" while a later one still uses the path
    // "Lid/Knob".
    std::vector<Stagebit*> targets;
    std::vector<std::string> places;
    for (const Json& o : list) {
      if (!o.is_object()) Fail(where, "an override must be an object, got " + o.dump());
      std::string path;
      if (o.contains("path")) {
        if (!o["path"].is_string()) Fail(where, "an override's path must be text, got " + o["path"].dump());
        path = o["path"].get<std::string>();
      }
      std::string place = where + ", override \"" + path + "\"";
      for (auto it = o.begin(); it != o.end(); ++it)
        if (!kOverrideKeys.count(it.key())) Fail(place, "unknown key '" + it.key() + "'");
      try {
        targets.push_back(detail::FindPath(instance, path));
      } catch (const FormatError& e) {
        Fail(place, e.what());
      }
      places.push_back(std::move(place));
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const Json& o = list[i];
      Stagebit* s = targets[i];
      const std::string& place = places[i];
      if (o.contains("name")) {
        if (!o["name"].is_string()) Fail(place, "an object name must be text, got " + o["name"].dump());
        s->Name(o["name"].get<std::string>());
      }
      ApplyObjectKeys(s, o, place);
      Json transformFields = Json::object();
      for (const char* key : {"position", "rotation", "scale"})
        if (o.contains(key)) transformFields[key] = o[key];
      if (!transformFields.empty())
        pending_.push_back({s->GetTransform(), nullptr, std::move(transformFields), place + ", transform", true});
      if (!o.contains("components")) continue;
      const Json& comps = o["components"];
      // Unlike in an object description, components is keyed by class name here, with "#n"
      // choosing among several of one class.
      if (!comps.is_object()) Fail(place, "override components must be an object of class name to fields");
      for (auto it = comps.begin(); it != comps.end(); ++it) {
        Component* c = nullptr;
        try {
          c = detail::FindComponent(s, it.key());
        } catch (const FormatError& e) {
          Fail(place, e.what());
        }
        std::string cplace = place + ", component '" + it.key() + "'";
        if (!it.value().is_object()) Fail(cplace, "fields must be an object");
        pending_.push_back({c, &it.value(), Json(), cplace, true});
      }
    }
  }

  [[noreturn]] void Fail(const std::string& where, const std::string& message) {
    ctx_.where = where;
    ctx_.Fail(message);
  }

  Stagebit* NewStagebit(const std::string& name, const Json& obj, const std::string& where) {
    std::string transformType = "Transform";
    if (obj.contains("transform")) {
      const Json& t = obj["transform"];
      if (!t.is_object()) Fail(where, "transform must be an object");
      for (auto it = t.begin(); it != t.end(); ++it)
        if (it.key() != "type" && it.key() != "fields") Fail(where, "unknown transform key '" + it.key() + "'");
      if (t.contains("type")) {
        if (!t["type"].is_string()) Fail(where, "transform type must be a class name");
        transformType = t["type"].get<std::string>();
      }
    }
    auto make = ComponentRegistry::Find(transformType);
    if (!make) Fail(where, "unknown transform class '" + transformType + "'");
    Component* c = make();
    auto* tr = dynamic_cast<Transform*>(c);
    if (!tr) {
      // Not attached to an object and not in created_, so Abort would miss it.
      Object::DestroyImmediate(c);
      Fail(where, "'" + transformType + "' is not a transform class");
    }
    auto* s = new Stagebit();
    // Listed at once, so that Abort frees the object if a later step throws.
    created_.emplace_back(s);
    s->staged_ = true;
    s->sceneId_ = sceneId_;
    s->Name(name);
    // Enters the world as a root even when it will have a parent; Build calls SetParent after the
    // transform is attached.
    App::Require().GetWorld().AddRoot(s);
    s->Attach(tr);
    return s;
  }

  void AddComponent(Stagebit* s, const Json& cj, const std::string& where) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
      Fail(where, "a component needs {\"type\": \"<class>\"}, got " + cj.dump());
    std::string type = cj["type"].get<std::string>();
    for (auto it = cj.begin(); it != cj.end(); ++it)
      if (it.key() != "type" && it.key() != "id" && it.key() != "enabled" && it.key() != "fields")
        Fail(where + ", component '" + type + "'", "unknown key '" + it.key() + "'");
    auto make = ComponentRegistry::Find(type);
    if (!make) Fail(where, "unknown component '" + type + "'");
    Component* c = make();
    if (dynamic_cast<Transform*>(c)) {
      Object::DestroyImmediate(c);
      Fail(where, "a transform is given with \"transform\", not as a component");
    }
    // Abort knows objects, not loose components, so the component is attached before anything
    // below can fail.
    s->Attach(c);
    std::string cwhere = where + ", component '" + type + "'";
    if (cj.contains("enabled")) {
      if (!cj["enabled"].is_boolean()) Fail(cwhere, "enabled must be true or false");
      c->Enabled(cj["enabled"].get<bool>());
    }
    if (cj.contains("id")) Register(cj["id"], c, cwhere);
    // A component without "fields" is queued with an empty object, so its Fields method still runs
    // and required fields are still asked for. The object is static because pending_ keeps a
    // pointer to it.
    const Json* fields = &kNoFields;
    if (auto f = cj.find("fields"); f != cj.end()) {
      if (!f->is_object()) Fail(cwhere, "fields must be an object");
      fields = &*f;
    }
    pending_.push_back({c, fields, Json(), std::move(cwhere)});
  }

  // Records the handle under the id for references read later. Ids are unique per builder: two
  // instances of one template may both use id 1, each in its own context.
  void Register(const Json& id, Object* o, const std::string& where) {
    if (!id.is_string() && !id.is_number_integer()) Fail(where, "an id must be a number or text");
    std::string key = ContentContext::IdKey(id);
    if (!ctx_.ids.emplace(key, o->Handle()).second) Fail(where, "the id " + id.dump() + " is used twice");
  }

  static inline const Json kNoFields = Json::object();

  ContentContext ctx_;
  std::shared_ptr<const TemplateAsset> keep_;
  int sceneId_;
  int depth_ = 0;
  int objects_ = 0;  // objects on the way from the file's top to the one being built
  std::vector<Pending> pending_;
  // One builder for each template instance, kept because ReadFields and Abort pass through them.
  std::vector<std::unique_ptr<ContentBuilder>> nested_;
  std::vector<Ref<Stagebit>> created_;
};

namespace {

int SceneOf(Transform* parent) {
  return parent ? parent->GetStagebit()->GetScene().Handle() : App::Require().Scenes().activeId;
}

// Runs both passes, then places and activates the root. like is the original when cloning and null
// otherwise. Returns null if the root is gone after activation, which is why it is held as a Ref.
Stagebit* Finish(ContentBuilder& b, const Json& rootJson, Transform* parent, bool worldPositionStays, const Stagebit* like) {
  Ref<Stagebit> root;
  try {
    // Built without the parent, which is therefore untouched if the content turns out to be
    // broken.
    root = b.Build(rootJson, nullptr);
    b.ReadFields();
  } catch (...) {
    b.Abort();
    throw;
  }
  Stagebit* r = root.Get();
  // A clone without a parent stands where the original stands in the world. An original at local x
  // 1 under an unrotated, unscaled parent at x 10 gives the copy a local x of 11.
  if (like && !parent) {
    Transform* t = r->GetTransform();
    t->LocalScale(like->GetTransform()->LossyScale());
    t->LocalEulerAngles(like->GetTransform()->EulerAngles());
    t->LocalPosition(like->GetTransform()->Position());
  }
  // Attached before activation, so code that runs then finds the object under its final parent.
  if (parent) r->GetTransform()->SetParent(parent, worldPositionStays);
  App::Require().GetWorld().ActivateStaged(r);
  return root.Get();
}

// Numbers the whole tree before anything is written, so a reference can name an object that is
// written later. An object with two components takes 1 to 3 and its first child starts at 4.
void AssignIds(const Stagebit* s, ContentContext& ctx, int& next) {
  ctx.idOf[s->Handle()] = std::to_string(next++);
  for (Component* c : s->Components()) ctx.idOf[c->Handle()] = std::to_string(next++);
  Transform* t = s->GetTransform();
  for (int i = 0; i < t->ChildCount(); ++i) AssignIds(t->GetChild(i)->GetStagebit(), ctx, next);
}

// Produces keys that Build reads, so the two must change together.
Json WriteObject(const Stagebit* s, ContentContext& ctx) {
  Json o;
  o["id"] = ctx.idOf[s->Handle()];
  o["name"] = s->Name();
  o["tag"] = s->Tag();
  o["layer"] = s->Layer();
  o["active"] = s->ActiveSelf();
  o["hidden"] = s->Hidden();
  Transform* t = s->GetTransform();
  Json tf = Json::object();
  // Given a pointer, the visitor writes; given a reference, as in ReadFields, it reads. The same
  // Fields method serves both ways.
  FieldVisitor tv(&tf, ctx);
  t->Fields(tv);
  o["transform"] = {{"type", t->ClassName()}, {"fields", tf}};
  Json comps = Json::array();
  for (Component* c : s->Components()) {
    // The transform has its own key above, and AddComponent refuses one in the list.
    if (c == t) continue;
    Json f = Json::object();
    FieldVisitor v(&f, ctx);
    c->Fields(v);
    comps.push_back({{"type", c->ClassName()}, {"id", ctx.idOf[c->Handle()]}, {"enabled", c->Enabled()}, {"fields", f}});
  }
  o["components"] = comps;
  Json children = Json::array();
  for (int i = 0; i < t->ChildCount(); ++i) children.push_back(WriteObject(t->GetChild(i)->GetStagebit(), ctx));
  o["children"] = children;
  return o;
}

}  // namespace

Stagebit* Instantiate(std::string_view templatePath, Transform* parent, bool worldPositionStays) {
  auto tmpl = Resources::Load<TemplateAsset>(templatePath);
  if (!tmpl) throw ArgumentError("No object template \"" + std::string(templatePath) + "\".");
  ContentBuilder b(std::string(templatePath) + ".template.json", SceneOf(parent), false);
  return Finish(b, tmpl->json["root"], parent, worldPositionStays, nullptr);
}

// Clones by writing the original to JSON and building from that, so state that a component's
// Fields method does not visit is not copied. The text "copy of ..." takes the place of a file
// name in errors.
Stagebit* Instantiate(const Stagebit* original, Transform* parent, bool worldPositionStays) {
  if (!original) throw NullReferenceError("Instantiate was given no object to copy.");
  Json tree = detail::WriteTree(original);
  ContentBuilder b("copy of '" + original->Name() + "'", SceneOf(parent), true);
  Stagebit* copy = Finish(b, tree, parent, worldPositionStays, original);
  copy->Name(original->Name() + "(Clone)");
  return copy;
}

TemplateRef::TemplateRef(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  asset_ = Resources::Load<TemplateAsset>(path_);
  if (!asset_) throw ArgumentError("No object template \"" + path_ + "\".");
}

Stagebit* TemplateRef::Instantiate(Transform* parent, bool worldPositionStays) const {
  if (!asset_) throw NullReferenceError("Instantiate was given an empty template field.");
  ContentBuilder b(path_ + ".template.json", SceneOf(parent), false);
  return Finish(b, asset_->json["root"], parent, worldPositionStays, nullptr);
}

void FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& v, ContentContext&) {
  if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
    v = {};
    return;
  }
  if (!j.is_string()) detail::ThrowKind("a template path", j);
  v = TemplateRef(j.get<std::string>());
}

namespace detail {

Stagebit* FindPath(Stagebit* from, std::string_view path) {
  Stagebit* cur = from;
  std::string walked;
  std::size_t start = 0;
  // For "Lid/Knob" the first round takes "Lid" up to the slash at 3 and start becomes 4; the
  // second takes "Knob", finds no slash and stops. The test is <= so that "Lid/", where start
  // equals the size, gets one more round and fails on the empty name.
  while (!path.empty() && start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part.empty()) throw FormatError("the path \"" + std::string(path) + "\" has an empty name");
    Transform* t = cur->GetTransform();
    std::vector<Stagebit*> children;
    for (int i = 0; i < t->ChildCount(); ++i) children.push_back(t->GetChild(i)->GetStagebit());
    cur = PickNamed(children, part, [](Stagebit* c) { return c->Name(); }, "child",
                    walked.empty() ? "'" + from->Name() + "'" : "'" + walked + "'");
    walked += (walked.empty() ? "" : "/") + std::string(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return cur;
}

Component* FindComponent(Stagebit* on, std::string_view className) {
  return PickNamed(on->Components(), className, [](Component* c) { return c->ClassName(); }, "component",
                   "'" + on->Name() + "'");
}

// One builder serves the whole file, so ids are shared among its root objects and the first may
// refer to the last. Nothing here activates the roots: the caller must activate or destroy them.
std::vector<Stagebit*> BuildScene(const SceneAsset& scene, const std::string& file, int sceneId) {
  ContentBuilder b(file, sceneId, false);
  std::vector<Ref<Stagebit>> roots;
  try {
    for (const Json& obj : scene.json["objects"]) roots.emplace_back(b.Build(obj, nullptr));
    b.ReadFields();
  } catch (...) {
    b.Abort();
    throw;
  }
  std::vector<Stagebit*> out;
  // A root destroyed while fields were being read is left out.
  for (auto& r : roots)
    if (r) out.push_back(r.Get());
  return out;
}

Json WriteTree(const Stagebit* root) {
  ContentContext ctx;
  int next = 1;
  AssignIds(root, ctx, next);
  return WriteObject(root, ctx);
}

}  // namespace detail
}  // namespace Vanto
