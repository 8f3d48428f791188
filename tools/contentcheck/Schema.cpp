// JSON Schemas of scenes, templates, machines and tables, made from what the classes declare.
#include "tools/contentcheck/Schema.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/ads/ChannelManager.h"
#include "game/bag/BagItemVo.h"
#include "game/launch/LevelVo.h"
#include "game/panels/AnswerVo.h"
#include "game/panels/TipVo.h"
#include "game/stages/AchievementVo.h"
#include "statecraft/FsmAction.h"
#include "statecraft/FsmReference.h"

namespace LwCheck {

using Vanto::Json;

namespace {

// The dialect matters: FieldsSchema sets "description" and "default" beside a "$ref", which drafts
// up to 7 ignore and this one allows.
constexpr const char* kDraft = "https://json-schema.org/draft/2020-12/schema";

// Needs no length check, because compare takes only as many characters as `s` has, and a shorter
// text then simply differs.
bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
// The length is tested first: for a shorter `s` the unsigned subtraction would wrap round and
// compare would throw.
bool EndsWith(const std::string& s, const std::string& e) {
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// Nothing checks that the name exists. The document that ends up holding this reference must carry
// the entry in its own "$defs", or the validator throws on it.
Json Ref(const std::string& def) { return Json{{"$ref", "#/$defs/" + def}}; }
// Filled with push_back because a braced Json list whose elements are all pairs starting with a
// string turns into an object instead of an array.
Json AnyOf(std::initializer_list<Json> options) {
  Json list = Json::array();
  for (const Json& o : options) list.push_back(o);
  Json out = Json::object();
  out["anyOf"] = std::move(list);
  return out;
}
Json Type(const char* t) { return Json{{"type", t}}; }

// The limits are on how many numbers there are, not on their values.
Json Numbers(int min, int max) {
  return Json{{"type", "array"}, {"minItems", min}, {"maxItems", max}, {"items", Type("number")}};
}

// [x, y(, z, w)] or {"x": .., "y": ..}, the first `min` of them needed.
Json Vector(int min, int max) {
  // `max` may be at most 4, the number of names here. Vector(2, 3) accepts [1, 2], [1, 2, 3] and
  // {"x": 1, "y": 2}, and refuses {"x": 1} because "y" is below `min`.
  static const char* axes[] = {"x", "y", "z", "w"};
  Json props = Json::object();
  Json required = Json::array();
  for (int i = 0; i < max; ++i) {
    props[axes[i]] = Type("number");
    if (i < min) required.push_back(axes[i]);
  }
  return AnyOf({Numbers(min, max), Json{{"type", "object"}, {"properties", props}, {"required", required}, {"additionalProperties", false}}});
}

// Names listed after "one of " in an enum's kind.
Json EnumOf(const std::string& list) {
  Json names = Json::array();
  // For "Off, On" the first comma is at 3, giving "Off" and p = 5; no other follows, so `comma`
  // becomes the length 7, "On" is taken and p = 9 ends the loop.
  for (std::size_t p = 0; p < list.size();) {
    auto comma = list.find(", ", p);
    if (comma == std::string::npos) comma = list.size();
    names.push_back(list.substr(p, comma - p));
    p = comma + 2;
  }
  // A bare number is accepted beside the names, without a check that one of the names has that
  // value.
  return AnyOf({Json{{"enum", names}}, Type("integer")});
}

// Shared pieces every schema carries in its $defs.
Json CommonDefs() {
  // Entries may refer to each other whatever their order, since a "$ref" is looked up by name in
  // the finished document. The table schemas carry these entries alone, so nothing here may refer
  // to a component, action or machine entry.
  Json d = Json::object();
  d["reference"] = {{"description", "{\"ref\": id} of an object or component of this file, with an optional path of child names and a component class"},
                    {"type", "object"},
                    {"properties", {{"ref", Json{{"type", Json::array({"string", "integer"})}}}, {"path", Type("string")}, {"component", Type("string")}}},
                    {"required", Json::array({"ref"})},
                    {"additionalProperties", false}};
  // Each form is closed, so an object with both "var" and "global" fits neither and is refused.
  d["binding"] = AnyOf({Json{{"type", "object"}, {"properties", {{"var", Type("string")}}}, {"required", Json::array({"var"})}, {"additionalProperties", false}},
                        Json{{"type", "object"}, {"properties", {{"global", Type("string")}}}, {"required", Json::array({"global"})}, {"additionalProperties", false}}});
  d["binding"]["description"] = "{\"var\": name} of a machine variable or {\"global\": name} of a global variable";
  // Six or eight hex digits after the '#': "#FF8800" passes, "#FF88" with its four does not. As
  // numbers, three or four are needed.
  d["colour"] = AnyOf({Numbers(3, 4), Json{{"type", "string"}, {"pattern", "^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"}}});
  d["vector2"] = Vector(2, 2);
  // The third number may be left out, so a scene can write "position": [1, 2].
  d["vector3"] = Vector(2, 3);
  d["vector4"] = Vector(4, 4);
  // "arg" has an empty schema, which accepts any value; "target" and "method" must be there.
  d["callList"] = {{"type", "array"},
                   {"items", {{"type", "object"},
                              {"properties", {{"target", Ref("reference")}, {"component", Type("string")}, {"method", Type("string")}, {"arg", Json::object()}}},
                              {"required", Json::array({"target", "method"})},
                              {"additionalProperties", false}}}};
  // Objects of actions: a reference or an asset path.
  d["objectValue"] = AnyOf({Type("null"), Type("string"), Ref("reference")});
  // "owner" is the one text allowed here, whereas "objectValue" above takes any text as an asset
  // path.
  d["ownerOrObject"] = AnyOf({Json{{"const", "owner"}}, Type("null"), Ref("reference"), Ref("binding")});
  // "self", a machine by reference, or an object with a machine name. The last form requires
  // neither key, so an empty object passes as well.
  d["eventTarget"] = AnyOf({Json{{"const", "self"}},
                            Json{{"type", "object"}, {"properties", {{"fsm", Ref("reference")}}}, {"required", Json::array({"fsm"})}, {"additionalProperties", false}},
                            Json{{"type", "object"},
                                 {"properties", {{"object", Ref("ownerOrObject")}, {"fsmName", AnyOf({Type("string"), Ref("binding")})}}},
                                 {"additionalProperties", false}}});
  return d;
}

// The schema of a class's fields: their kinds, defaults, and the required ones.
Json FieldsSchema(const std::vector<Vanto::FieldInfo>& fields, bool closed) {
  Json props = Json::object();
  Json required = Json::array();
  for (const auto& f : fields) {
    Json s = KindSchema(f.kind);
    // The kind's own text, so an editor still shows what is expected where KindSchema knows no
    // rule and accepts any value.
    s["description"] = f.kind;
    // A null default is taken as none and is not written.
    if (!f.defaultValue.is_null()) s["default"] = f.defaultValue;
    props[f.name] = std::move(s);
    if (f.required) required.push_back(f.name);
  }
  Json out{{"type", "object"}, {"properties", props}};
  if (!required.empty()) out["required"] = required;
  // Closed is what makes a misspelt field an error: "m_Sprit" is refused as an unknown key. Tables
  // pass false, and their extra keys go through.
  if (closed) out["additionalProperties"] = false;
  return out;
}

// Runs the class's own Fields method with a visitor that is handed a list to fill. It needs a live
// instance for that, so callers make one for the purpose.
template <class T>
std::vector<Vanto::FieldInfo> Describe(T& instance) {
  std::vector<Vanto::FieldInfo> out;
  Vanto::ContentContext ctx;
  Vanto::FieldVisitor v(&out, ctx);
  instance.Fields(v);
  return out;
}

// "type" names a class; each class's own part is applied by if/then, which editors follow for
// completion and which names the class in their messages.
Json Discriminated(const std::vector<std::string>& names, const std::string& part, const std::string& defPrefix, Json base) {
  // "additionalProperties" looks only at the "properties" beside it, not at those inside "then".
  // So "type" is declared here, and `base` must already declare the key named by `part`; otherwise
  // a closed base would refuse it.
  base["properties"]["type"] = Json{{"enum", names}};
  Json all = Json::array();
  // For "Wait" this says: if "type" is "Wait", then "inputs" follows "#/$defs/inputs.Wait". The
  // "required" inside the "if" is needed because a missing "type" would satisfy the "const" test,
  // and each class's rule would then apply at once.
  for (const auto& n : names)
    all.push_back({{"if", {{"properties", {{"type", {{"const", n}}}}}, {"required", Json::array({"type"})}}},
                   {"then", {{"properties", {{part, Ref(defPrefix + n)}}}}}});
  base["allOf"] = all;
  return base;
}

// Kept apart because an object names its transform under a key of its own: a transform class in
// the "components" list is refused, and so is an ordinary component under "transform".
struct ClassSets {
  std::vector<std::string> components, transforms;
};

// The components' field schemas into defs; which classes are transforms.
ClassSets AddComponents(Json& defs) {
  ClassSets sets;
  for (const std::string& name : Vanto::ComponentRegistry::Names()) {
    auto make = Vanto::ComponentRegistry::Find(name);
    // A real instance, attached to nothing, made only to be asked for its type and its fields.
    Vanto::Component* c = make();
    const bool transform = dynamic_cast<Vanto::Transform*>(c) != nullptr;
    std::vector<Vanto::FieldInfo> fields;
    try {
      fields = Describe(*c);
    } catch (const std::exception&) {
      fields.clear();  // a class that cannot describe itself unattached still gets its name
    }
    // Reached after a failed description too, since the catch above does not leave the loop. The
    // type was taken before this point, as `c` cannot be used afterwards.
    Vanto::Object::DestroyImmediate(c);
    (transform ? sets.transforms : sets.components).push_back(name);
    // A machine's graph is not a list of plain fields.
    defs["fields." + name] = name == "Fsm" ? Ref("machine") : FieldsSchema(fields, true);
  }
  return sets;
}

// Gives each registered action a closed "inputs.<name>" entry, then ties them together in
// "action", which the states of "machine" refer to. AddComponents has already pointed the fields
// of Fsm at "machine", so this must run before the schemas are used.
void AddMachine(Json& defs) {
  std::vector<std::string> actions;
  for (const Statecraft::ActionInfo* a : Statecraft::FsmActionRegistry::All()) {
    actions.push_back(a->name);
    Json inputs = FieldsSchema(Statecraft::DescribeInputs(*a), true);
    if (!a->description.empty()) inputs["description"] = a->description;
    defs["inputs." + a->name] = std::move(inputs);
  }
  // "inputs" is only a plain object here; the rule for the named action narrows it. An action
  // without inputs passes, even one whose entry has required inputs.
  defs["action"] = Discriminated(actions, "inputs", "inputs.",
                                 {{"type", "object"},
                                  {"properties", {{"inputs", Type("object")}}},
                                  {"required", Json::array({"type"})},
                                  {"additionalProperties", false}});
  // "value" accepts anything: the schema does not compare it with the declared "type".
  Json variable{{"type", "object"},
                {"properties", {{"name", Type("string")},
                                {"type", {{"enum", Json::array({"int", "float", "bool", "string", "object", "vector3", "color"})}}},
                                {"value", Json::object()}}},
                {"required", Json::array({"name", "type"})},
                {"additionalProperties", false}};
  // Keys are free and each value is text. That a value matches one of the names in "states" is
  // beyond what this schema checks.
  Json transitions{{"type", "object"}, {"additionalProperties", Type("string")}};
  // No key is required at the top, so an empty machine passes; a state, however, must have a name.
  defs["machine"] = {{"description", "the graph of an Fsm component"},
                     {"type", "object"},
                     {"properties",
                      {{"name", Type("string")},
                       {"restartOnEnable", Type("boolean")},
                       {"startState", Type("string")},
                       {"events", {{"type", "array"}, {"items", Type("string")}}},
                       {"variables", {{"type", "array"}, {"items", variable}}},
                       {"globalTransitions", transitions},
                       {"states", {{"type", "array"},
                                   {"items", {{"type", "object"},
                                              {"properties", {{"name", Type("string")},
                                                              {"actions", {{"type", "array"}, {"items", Ref("action")}}},
                                                              {"transitions", transitions}}},
                                              {"required", Json::array({"name"})},
                                              {"additionalProperties", false}}}}}}},
                     {"additionalProperties", false}};
}

// Builds "component", "transform", "override" and "object", which refer to the field entries made
// by AddComponents. `sets` must come from the same run, or a listed class would have no entry to
// refer to.
void AddObjects(Json& defs, const ClassSets& sets) {
  // A number from 0 to 31 or one of these names, in exactly this spelling.
  Json layer = AnyOf({Json{{"type", "integer"}, {"minimum", 0}, {"maximum", 31}},
                      Json{{"enum", Json::array({"Default", "TransparentFX", "Ignore Raycast", "Water", "UI"})}}});
  Json common{{"name", Type("string")}, {"tag", Type("string")},         {"layer", layer},
              {"active", Type("boolean")}, {"hidden", Type("boolean")}, {"position", Ref("vector3")},
              {"rotation", Ref("vector3")}, {"scale", Ref("vector3")}};
  defs["component"] = Discriminated(sets.components, "fields", "fields.",
                                    {{"type", "object"},
                                     {"properties", {{"id", {{"type", Json::array({"string", "integer"})}}}, {"enabled", Type("boolean")}, {"fields", Type("object")}}},
                                     {"required", Json::array({"type"})},
                                     {"additionalProperties", false}});
  // "type" is not required here, unlike for a component. Without it no class rule applies, and
  // "fields" only has to be an object.
  defs["transform"] = Discriminated(sets.transforms, "fields", "fields.",
                                    {{"type", "object"}, {"properties", {{"fields", Type("object")}}}, {"additionalProperties", false}});
  // Overrides change fields already there: none is required, and a class may carry "#n".
  Json overrideComponents{{"type", "object"}, {"additionalProperties", Type("object")}};
  // A copy of the shared keys, so the additions below do not leak into "object", which starts from
  // `common` as well.
  Json ov = common;
  ov["path"] = Type("string");
  // Keyed by class, while the "components" of an object is a list. The values are only checked to
  // be objects, so a wrong field name inside an override passes this schema.
  ov["components"] = overrideComponents;
  defs["override"] = {{"type", "object"}, {"properties", ov}, {"additionalProperties", false}};
  Json obj = common;
  obj["id"] = {{"type", Json::array({"string", "integer"})}};
  obj["transform"] = Ref("transform");
  obj["components"] = {{"type", "array"}, {"items", Ref("component")}};
  // The entry refers to itself by name, which allows children to any depth.
  obj["children"] = {{"type", "array"}, {"items", Ref("object")}};
  obj["template"] = {{"type", "string"}, {"description", "path of an object template built here"}};
  obj["overrides"] = {{"type", "array"}, {"items", Ref("override")}};
  // No key is required, not even "name", but an unknown one such as "colour" is refused.
  defs["object"] = {{"type", "object"}, {"properties", obj}, {"additionalProperties", false}};
}

// `describe` is a function so that a record is built only when its schema is made; looking up a
// file's schema builds none.
struct Table {
  const char* name;      // schema name
  const char* pattern;   // content files, relative to the root
  std::function<std::vector<Vanto::FieldInfo>()> describe;
};

// The record type must be default-constructible and have a Fields method. The temporary record
// ends with the call, and just the descriptions are returned.
template <class T>
std::vector<Vanto::FieldInfo> DescribeRecord() {
  T record;
  return Describe(record);
}

// The one list behind the schemas, the file lookup and the editor settings: a new table is added
// here alone. SchemaFor takes the first match, so a pattern that overlaps another must stand after
// the narrower one.
const std::vector<Table>& Tables() {
  static const std::vector<Table> tables = {
      {"BagItemCfg", "Configs/BagItemCfg.json", DescribeRecord<Game::BagItemVo>},
      {"BagItemCombineCfg", "Configs/BagItemCombineCfg.json", DescribeRecord<Game::BagItemCombineVo>},
      {"LevelCfg", "Configs/LevelCfg.json", DescribeRecord<Game::LevelVo>},
      {"LevelNameCfg", "Configs/LevelNameCfg.json", DescribeRecord<Game::LevelNameVo>},
      {"TipCfg", "Configs/TipCfg.json", DescribeRecord<Game::TipVo>},
      {"AnswerCfg", "Configs/AnswerCfg.json", DescribeRecord<Game::AnswerVo>},
      {"AchievementCfg", "Configs/AchievementCfg.json", DescribeRecord<Game::AchievementVo>},
      // Every store's channel table has the same records.
      {"ChannelCfg", "Configs/Channel*Cfg.json", DescribeRecord<Game::ChannelInfoVo>},
  };
  return tables;
}

bool Matches(const std::string& file, const std::string& pattern) {
  auto star = pattern.find('*');
  // Only the first star is a wildcard; a second would be compared as an ordinary character.
  if (star == std::string::npos) return file == pattern;
  const std::string head = pattern.substr(0, star), tail = pattern.substr(star + 1);
  // The length test keeps head and tail from sharing characters: "ab*bc" must not match "abc". The
  // star may stand for nothing but never for a '/', so files in deeper folders do not match. The
  // search for '/' also covers the tail, which therefore must not contain one.
  return file.size() >= head.size() + tail.size() && StartsWith(file, head) && EndsWith(file, tail) &&
         file.find('/', head.size()) == std::string::npos;
}

}  // namespace

// Endings are cut before beginnings are read. "float or variable" becomes null, a number or a
// binding. "list of int or variable" is a whole list or a binding, not a list of bindings, and the
// last name of a "one of" list would otherwise swallow the ending.
Json KindSchema(const std::string& kind) {
  // Only valid once EndsWith has confirmed the ending; it cuts by length and does not compare.
  auto cut = [&](const std::string& suffix) { return kind.substr(0, kind.size() - suffix.size()); };
  if (EndsWith(kind, " (or int variable)")) return AnyOf({KindSchema(cut(" (or int variable)")), Ref("binding")});
  if (EndsWith(kind, " or variable")) return AnyOf({Type("null"), KindSchema(cut(" or variable")), Ref("binding")});
  // 8 is the length of "list of ". The rest is a kind of its own, so "list of map of text"
  // resolves step by step.
  if (StartsWith(kind, "list of ")) return {{"type", "array"}, {"items", KindSchema(kind.substr(8))}};
  if (StartsWith(kind, "map of ")) return {{"type", "object"}, {"additionalProperties", KindSchema(kind.substr(7))}};
  if (StartsWith(kind, "one of ")) return EnumOf(kind.substr(7));
  // Matched whole, so spelling and case must agree with what the classes declare. An entry may
  // refer only to names from CommonDefs, because table schemas have no others.
  static const std::map<std::string, std::function<Json()>> simple = {
      {"int", [] { return Type("integer"); }},
      {"enumeration number", [] { return Type("integer"); }},
      {"float", [] { return Type("number"); }},
      {"number", [] { return Type("number"); }},
      {"bool", [] { return Type("boolean"); }},
      {"text", [] { return Json{{"type", Json::array({"string", "null"})}}; }},
      {"vector2", [] { return Ref("vector2"); }},
      {"vector3", [] { return Ref("vector3"); }},
      {"vector4", [] { return Ref("vector4"); }},
      {"rectangle", [] { return Ref("vector4"); }},
      {"colour", [] { return Ref("colour"); }},
      {"boxed value", [] { return AnyOf({Type("null"), Type("boolean"), Type("number"), Type("string"), Ref("reference")}); }},
      {"reference", [] { return AnyOf({Type("null"), Ref("reference")}); }},
      {"asset path", [] { return Json{{"type", Json::array({"string", "null"})}}; }},
      {"call list", [] { return Ref("callList"); }},
      {"object", [] { return Ref("objectValue"); }},
      {"event", [] { return Json{{"type", Json::array({"string", "null"})}}; }},
      {"owner or object", [] { return Ref("ownerOrObject"); }},
      {"event target", [] { return Ref("eventTarget"); }},
  };
  // A kind missing from the map raises no error: its fields simply accept everything. A new kind
  // needs an entry here before its values are checked.
  auto it = simple.find(kind);
  // "JSON", nested classes, templates and optional values ("value"): any value.
  return it != simple.end() ? it->second() : Json::object();
}

// Collects all the shared entries first and then copies them whole into the scene, template and
// machine schemas, so each file can be used by itself. AddComponents runs before AddObjects, which
// needs its class names.
std::map<std::string, Json> MakeSchemas() {
  Json defs = CommonDefs();
  ClassSets sets = AddComponents(defs);
  AddMachine(defs);
  AddObjects(defs, sets);

  // The keys double as the file names that WriteSchemas uses and the names that SchemaFor returns.
  std::map<std::string, Json> out;
  out["scene.schema.json"] = {{"$schema", kDraft},
                              {"title", "Scene"},
                              {"type", "object"},
                              {"properties", {{"objects", {{"type", "array"}, {"items", Ref("object")}}}}},
                              {"required", Json::array({"objects"})},
                              {"additionalProperties", false},
                              {"$defs", defs}};
  out["template.schema.json"] = {{"$schema", kDraft},
                                 {"title", "Object template"},
                                 {"type", "object"},
                                 {"properties", {{"root", Ref("object")}}},
                                 {"required", Json::array({"root"})},
                                 {"additionalProperties", false},
                                 {"$defs", defs}};
  // A machine on its own: the "fields" of an Fsm component.
  Json machine = defs["machine"];
  // These keys go into a copy, so the "machine" entry inside `defs` stays a plain entry.
  machine["$schema"] = kDraft;
  machine["title"] = "State machine";
  // References start at the root of the document, so this schema needs the entries at its own top
  // level, "machine" among them.
  machine["$defs"] = defs;
  out["machine.schema.json"] = std::move(machine);
  for (const Table& t : Tables()) {
    // Tables ignore keys their records do not declare, so the records stay open.
    Json record = FieldsSchema(t.describe(), false);
    // A table is a list of records. The common entries are enough, since the kinds of plain fields
    // refer to nothing else.
    out[std::string("table.") + t.name + ".schema.json"] = {{"$schema", kDraft},
                                                            {"title", std::string("Table ") + t.pattern},
                                                            {"type", "array"},
                                                            {"items", record},
                                                            {"$defs", CommonDefs()}};
  }
  return out;
}

// Expects a path relative to the content root, with forward slashes. The two endings match in any
// folder and are tried before the tables; an empty result means the file has no schema.
// "machine.schema.json" is never returned, as no file holds a machine alone.
std::string SchemaFor(const std::string& file) {
  if (EndsWith(file, ".scene.json")) return "scene.schema.json";
  if (EndsWith(file, ".template.json")) return "template.schema.json";
  for (const Table& t : Tables())
    if (Matches(file, t.pattern)) return std::string("table.") + t.name + ".schema.json";
  return "";
}

Json EditorAssociations(const std::string& schemaDir) {
  // "out" and "out/" give the same urls. An empty folder stays empty, which leaves bare file names
  // instead of paths from the root "/".
  std::string base = schemaDir;
  if (!base.empty() && base.back() != '/') base += '/';
  Json list = Json::array();
  list.push_back({{"fileMatch", Json::array({"*.scene.json"})}, {"url", base + "scene.schema.json"}});
  list.push_back({{"fileMatch", Json::array({"*.template.json"})}, {"url", base + "template.schema.json"}});
  for (const Table& t : Tables())
    list.push_back({{"fileMatch", Json::array({std::string("**/") + t.pattern})}, {"url", base + "table." + t.name + ".schema.json"}});
  return Json{{"json.schemas", list}};
}

std::vector<std::string> WriteSchemas(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A folder that already exists is no error, so the schemas can be written again over the old
  // ones.
  fs::create_directories(dir, ec);
  if (ec) throw std::runtime_error("cannot make " + dir + ": " + ec.message());
  std::vector<std::string> written;
  // Replaces an old file of the same name and lists it only after the stream's check. A failure
  // throws at once, leaving the files written before it in place.
  auto write = [&](const std::string& name, const Json& j) {
    const std::string file = (fs::path(dir) / name).string();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << j.dump(1) << "\n";
    if (!out) throw std::runtime_error("cannot write " + file);
    written.push_back(file);
  };
  for (const auto& [name, schema] : MakeSchemas()) write(name, schema);
  // `dir` may be relative to where the tool was started, and an editor would resolve it from
  // somewhere else, so the urls are made absolute. "./schemas" run in /work gives "/work/schemas".
  write("editor-settings.json", EditorAssociations(fs::absolute(dir).lexically_normal().generic_string()));
  return written;
}

}  // namespace LwCheck
