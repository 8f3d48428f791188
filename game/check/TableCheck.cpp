// The game's content checks that do not need a built scene: what the game reads at start (the
// settings, the engine and game configuration, the global variables, the atlases, every table
// with its field kinds) read as the game reads it, the tables' logic (keys, the level chain,
// tips and answers, texts per language, sprites and templates they name), and, once every
// scene is built, the references between tables and scenes (items, achievements, events).
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/ContentCheck.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEngineConfig.h"
#include "framework/data/KDConfigTables.h"
#include "game/ads/ChannelManager.h"
#include "game/bag/BagItemVo.h"
#include "game/check/GameCheck.h"
#include "game/launch/LWAtlasManager.h"
#include "game/launch/LWConfig.h"
#include "game/launch/Launch.h"
#include "game/launch/LevelVo.h"
#include "game/panels/AnswerVo.h"
#include "game/panels/TipVo.h"
#include "game/stages/AchievementVo.h"
#include "statecraft/FsmVariables.h"

namespace Game::Check {

namespace {

using Vanto::ContentReport;
using Vanto::Json;

// Orders only sort the levels; anything beyond this is a slip of the keyboard.
constexpr int kMaxOrder = 99999;

// Guard uses this count as a mark: it takes it before a step and treats the errors captured beyond
// it as that step's own.
std::size_t LoggedErrors() {
  std::size_t n = 0;
  for (auto& e : Vanto::Debug::Captured())
    if (e.level == Vanto::LogLevel::Error) ++n;
  return n;
}

// Runs one reading step as the game would; what it throws or logs as an error is a problem of file.
bool Guard(ContentReport& report, const std::string& file, const std::function<void()>& step) {
  // Errors logged earlier belong to other steps, so their number is kept and they are skipped
  // below. With 2 errors captured before, reporting starts at the third.
  std::size_t before = LoggedErrors();
  bool ok = true;
  try {
    // A step that throws loses whatever it had left to do, but the check goes on with the next
    // file. Only exceptions derived from std::exception are turned into reports.
    step();
  } catch (const std::exception& e) {
    report.Error(file, "", e.what(), "load");
    ok = false;
  }
  // Counts Error entries only, in the same way as LoggedErrors, so that the position compares with
  // the mark. This runs after a throw too, so one step can report both its exception and the
  // errors it logged before it.
  std::size_t seen = 0;
  for (auto& e : Vanto::Debug::Captured()) {
    if (e.level != Vanto::LogLevel::Error) continue;
    if (++seen > before) {
      report.Error(file, "", e.message, "load");
      ok = false;
    }
  }
  // False means at least one problem was reported. Callers use it to skip checks that would work
  // on a half-read value.
  return ok;
}

// Makes a key readable in a message: the text key A1 appears as "A1" in quotes, the number 12 as
// plain 12.
std::string Quoted(const Json& key) { return key.is_string() ? "\"" + key.get<std::string>() + "\"" : key.dump(); }

// One table as the game loads it, with each record's array index.
template <class TItem>
struct Table {
  // The path without its extension, as the resource lookups take it; messages about missing
  // references name the table this way.
  std::string resource;  // "Configs/LevelCfg"
  std::string file;      // "Configs/LevelCfg.json"
  // Tells a table that does not exist from one that exists but could not be read: the latter has
  // present true and loaded false.
  bool present = false;
  bool loaded = false;  // read without an error
  // records[i] and raw[i] describe the same element of the file's array. ReadTable either keeps
  // both lists at equal length or empties both, so an index into one is good for the other and for
  // Place.
  std::vector<std::shared_ptr<TItem>> records;
  // The same elements as plain JSON, kept for what the typed record does not show: keys no field
  // declares, and texts such as an item's "Name".
  std::vector<Json> raw;

  // The index counts from 0, as in the file's array, so the second element is "record [1]".
  std::string Place(std::size_t i) const { return "record [" + std::to_string(i) + "]"; }
};

// Never fails outward: a missing or unreadable table comes back with empty lists, so the callers'
// loops simply do nothing. When required is false a missing table is not reported here. otherKeys
// names keys that are known although no field of TItem declares them.
template <class TItem>
Table<TItem> ReadTable(ContentReport& report, const std::string& resource, bool required,
                       const std::set<std::string>& otherKeys = {}) {
  Table<TItem> t;
  t.resource = resource;
  t.file = resource + ".json";
  if (!Vanto::Resources::Exists<Vanto::TextAsset>(resource)) {
    if (required) report.Error(t.file, "", "the table is missing; the game starts without it", "table-missing");
    return t;
  }
  t.present = true;
  // The file is read twice inside one guard, once into typed records and once into plain JSON. If
  // either reading throws, the problem is reported against this file and neither list is used.
  bool ok = Guard(report, t.file, [&] {
    auto text = Vanto::Resources::LoadText(resource);
    t.records = Kordo::detail::ReadTabRecords<TItem>(*text);
    t.raw = Vanto::ParseJson(text->Bytes(), t.file).template get<std::vector<Json>>();
  });
  // Lists of different length can't be paired by index, and a failed step may have filled only one
  // of them, so both are emptied and loaded stays false.
  if (!ok || t.records.size() != t.raw.size()) {
    t.records.clear();
    t.raw.clear();
    return t;
  }
  t.loaded = true;
  // The game ignores keys no field declares: a misspelt one silently keeps the default.
  for (std::size_t i = 0; i < t.raw.size(); ++i) {
    // A throwaway record: its Fields call makes the visitor see which keys the type asks for, and
    // what remains in the JSON is unknown. The values read into the probe are not used.
    TItem probe;
    Vanto::ContentContext ctx;
    ctx.file = t.file;
    Vanto::FieldVisitor v(t.raw[i], ctx);
    v.DeferRequired();
    probe.Fields(v);
    for (auto& key : v.UnknownKeys())
      if (!otherKeys.count(key)) report.Warning(t.file, t.Place(i), "unknown key '" + key + "' (the game ignores it)", "table-unknown-key");
  }
  return t;
}

// Duplicate keys: the game keeps the first record and drops the others.
template <class TItem, class KeyOf>
void CheckKeys(ContentReport& report, const Table<TItem>& t, KeyOf keyOf, const char* field) {
  // Maps each key to the index of its first record. emplace never overwrites, so with keys 5, 7,
  // 5, 5 the records [2] and [3] are both reported as clashing with record [0].
  std::map<Json, std::size_t> first;
  for (std::size_t i = 0; i < t.records.size(); ++i) {
    Json key = keyOf(*t.records[i]);
    auto [it, fresh] = first.emplace(key, i);
    if (!fresh)
      report.Error(t.file, t.Place(i) + ", field '" + field + "'",
                   "key " + Quoted(key) + " is already used by " + t.Place(it->second) + "; the game drops this record",
                   "table-duplicate-key");
  }
}

// Works in two passes: first the languages the game has, to find what is missing, then the texts
// given, to find unknown keys and empty texts. Only a missing "en" is an error, because the other
// languages fall back on it.
void CheckTexts(ContentReport& report, const std::string& file, const std::string& place,
                const std::map<std::string, std::string>& texts, const char* field) {
  std::string at = place + ", field '" + field + "'";
  if (!texts.count("en")) {
    report.Error(file, at, "no \"en\" text (the fallback of every language)", "text-missing-en");
  }
  for (auto& lang : kLanguages)
    if (lang != "en" && !texts.count(lang)) report.Warning(file, at, "no \"" + lang + "\" text (shows \"en\")", "text-missing-language");
  // A language is judged unknown before its text is looked at, so each entry gets at most one
  // warning here. An empty "en" passes the test above, since the key exists, and is warned about
  // in this loop.
  for (auto& [lang, text] : texts) {
    if (std::find(kLanguages.begin(), kLanguages.end(), lang) == kLanguages.end())
      report.Warning(file, at, "unknown language key \"" + lang + "\"", "text-unknown-language");
    else if (text.empty())
      report.Warning(file, at, "the \"" + lang + "\" text is empty", "text-empty");
  }
}

struct Tables {
  Table<LevelVo> levels;
  Table<LevelNameVo> names;
  Table<TipVo> tips;
  Table<AnswerVo> answers;
  Table<BagItemVo> items;
  Table<BagItemCombineVo> combines;
  Table<AchievementVo> achievements;
};

// The one set of tables that both passes share: Before fills it, and After reads the same records
// once the scenes are built. The references handed out stay valid, but Before replaces the
// contents on each run.
Tables& Read() {
  static Tables tables;
  return tables;
}

void CheckSettings(ContentReport& report) {
  const std::string file = "Settings.json";
  if (!Vanto::Resources::Exists<Vanto::TextAsset>("Settings")) return;  // the defaults serve
  Json j;
  // Without a parsed value there is nothing to check key by key, and Guard has already reported
  // why.
  if (!Guard(report, file, [&] { j = Vanto::ParseJson(Vanto::Resources::ReadFileBytes(file), file); })) return;
  if (!j.is_object()) {
    report.Error(file, "", "the settings are not a JSON object; the game uses its defaults", "settings");
    return;
  }
  // The known keys are grouped by the kind of value they take; the loop below picks its test by
  // group. A new setting has to be added to a group here, or it is reported as unknown.
  static const std::set<std::string> texts = {"firstScene",   "windowTitle", "packageIdentifier", "launchKey",
                                              "language",     "organisation", "application",      "windowIcon"};
  static const std::set<std::string> flags = {"fullscreen", "vsync"};
  static const std::set<std::string> sizes = {"windowWidth", "windowHeight"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = *it;
    std::string at = "key '" + key + "'";
    if (texts.count(key)) {
      // The type is tested before the value is fetched, because get on a value of another type
      // throws and nothing guards this loop.
      if (!v.is_string() || v.get<std::string>().empty())
        report.Error(file, at, "expected a non-empty text, got " + v.dump() + "; the game uses the default", "settings");
    } else if (flags.count(key)) {
      if (!v.is_boolean()) report.Error(file, at, "expected true or false, got " + v.dump() + "; the game uses the default", "settings");
    } else if (sizes.count(key)) {
      // Both ends count: 1 and 16384 pass, 0 and 16385 do not. The value is fetched as long long
      // so that a large number is compared as written instead of being cut to int first.
      if (!v.is_number_integer() || v.get<long long>() <= 0 || v.get<long long>() > 16384)
        report.Error(file, at, "expected whole pixels from 1 to 16384, got " + v.dump() + "; the game uses the default", "settings");
    } else if (key == "safeAreaInsets") {
      // The order of the tests matters: the array and its length come first, then each entry has
      // to be a whole number of 0 or more. [0, 44, 0, 34] passes, while [0, 44, 0] fails on its
      // length.
      bool ok = v.is_array() && v.size() == 4 &&
                std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_number_integer() && x.get<long long>() >= 0; });
      if (!ok) report.Error(file, at, "expected [left, top, right, bottom] in whole pixels, got " + v.dump(), "settings");
    } else {
      report.Warning(file, at, "unknown setting (the game ignores it)", "settings");
    }
  }
  // Looks up the scene only for a non-empty text; other values were reported in the loop above,
  // and a second message would add nothing.
  if (auto s = j.find("firstScene"); s != j.end() && s->is_string() && !s->get<std::string>().empty() &&
                                     !Vanto::SceneManager::SceneExists(s->get<std::string>()))
    report.Error(file, "key 'firstScene'", "no scene \"" + s->get<std::string>() + "\"", "scene-missing");
  if (auto s = j.find("language"); s != j.end() && s->is_string() &&
                                   std::find(kLanguages.begin(), kLanguages.end(), s->get<std::string>()) == kLanguages.end())
    report.Warning(file, "key 'language'", "the game has no texts in \"" + s->get<std::string>() + "\" (shows \"en\")", "settings");
}

// Besides checking the configurations, this leaves the atlases loaded that the later sprite
// lookups search, so it has to run before the table checks.
void CheckConfigs(ContentReport& report) {
  const std::string engineFile = std::string(Kordo::KDEngineConfig::KDEngineConfigFileName) + ".asset.json";
  if (!Vanto::Resources::Exists<Kordo::KDEngineConfig>(Kordo::KDEngineConfig::KDEngineConfigFileName)) {
    report.Error(engineFile, "", "the engine configuration is missing; the game cannot start", "config");
  } else {
    // Everything that reads the configuration stays inside the guard, so an exception from loading
    // or from an accessor becomes a report and the game configuration is still checked afterwards.
    Guard(report, engineFile, [&] {
      auto config = Vanto::Resources::Load<Kordo::KDEngineConfig>(Kordo::KDEngineConfig::KDEngineConfigFileName);
      // Thrown on purpose: Guard catches it and reports it under this file, and the checks below
      // never touch a null config.
      if (!config) throw Vanto::FormatError(engineFile + ": not an engine configuration");
      // Tries the two names by creating the launch object as a test; the result is dropped and
      // only whether there was one counts.
      if (!Kordo::KDLaunchApp::Create(config->AssemblyName(), config->LaunchClassName()))
        report.Error(engineFile, "field 'm_LaunchClassName'",
                     "no launch class \"" + config->LaunchClassName() + "\" in \"" + config->AssemblyName() + "\"; the game cannot start",
                     "config");
      Vanto::Vector2 r = config->ReferenceResolution();
      // Written as a negated "in range" test so that NaN is caught as well: every comparison with
      // NaN is false, so the negation reports it. The same form is used for the camera distance
      // and the stage interval.
      if (!(r.x >= 1 && r.y >= 1 && r.x <= 16384 && r.y <= 16384))
        report.Error(engineFile, "field 'm_ReferenceResolution'", "expected a size from 1 to 16384 pixels each way", "config");
      if (!(config->CameraFar() > 0)) report.Error(engineFile, "field 'm_CameraFar'", "expected a distance above 0", "config");
    });
  }
  const std::string gameFile = "LWConfig.asset.json";
  Guard(report, gameFile, [&] {
    // Leaves only the lambda, so the guard counts as passed and the globals and atlases are still
    // checked.
    if (!Vanto::Resources::Exists<LWConfig>("LWConfig")) return;  // the game's defaults serve
    auto config = Vanto::Resources::Load<LWConfig>("LWConfig");
    if (!config) throw Vanto::FormatError(gameFile + ": not the game configuration");
    if (config->OpenLevelNum() < 0) report.Error(gameFile, "field 'm_OpenLevelNum'", "expected 0 or more levels", "config");
    if (!(config->LWStageTransitionInterval() >= 0))
      report.Error(gameFile, "field 'm_LWStageTransitionInterval'", "expected 0 or more", "config");
  });
  const std::string globals = "Statecraft/Globals.json";
  // The operands run in order: the globals are read first, and the warning is considered only if
  // that went well and the file exists. A project without a globals file gets no message about the
  // variable.
  if (Guard(report, globals, [] { Statecraft::FsmGlobals::Variables(); }) &&
      Vanto::Resources::Exists<Vanto::TextAsset>("Statecraft/Globals") &&
      !Statecraft::FsmGlobals::Find("LWGlobalCurStage", Statecraft::VarType::Int))
    report.Warning(globals, "", "no int global 'LWGlobalCurStage': machines cannot follow the current stage", "globals");
  // Starts from an empty manager, so that a sprite counts as found only if one of the atlases
  // listed here holds it, not because something earlier had loaded it.
  LWAtlasManager::SP().Clear();
  // Each atlas has its own guard, so one that fails to load does not keep the others from being
  // read.
  for (const char* atlas : {"SpriteAtlas/ItemAtlas", "SpriteAtlas/StageAtlas", "SpriteAtlas/Achievement"})
    Guard(report, std::string(atlas) + ".atlas.json", [&] { LWAtlasManager::SP().LoadAtlas(atlas); });
}

void CheckSprite(ContentReport& report, const std::string& file, const std::string& place, const std::string& name,
                 const char* what) {
  // An empty name means no picture and is not an error here; a caller for whom the picture is
  // compulsory has to report the empty name itself, as CheckItems does for icons.
  if (name.empty() || LWAtlasManager::SP().GetSprite(name)) return;
  report.Error(file, place, "no loaded atlas holds the " + std::string(what) + " \"" + name + "\"", "sprite-missing");
}

// Checks each level by itself while gathering who follows whom, then uses those links to test the
// sequence as a whole. The tips, answers and names must already be read, and the atlases loaded.
void CheckLevels(ContentReport& report, Tables& t) {
  auto& lv = t.levels;
  if (lv.present && lv.records.empty() && lv.raw.empty()) report.Error(lv.file, "", "the level table has no levels", "table-empty");
  CheckKeys(report, lv, [](const LevelVo& r) { return Json(r.ID); }, "ID");
  // Holds the index of the first record for each ID. A record is therefore the one the game keeps
  // exactly when byId gives back its own index.
  std::map<std::string, std::size_t> byId;
  for (std::size_t i = 0; i < lv.records.size(); ++i) byId.emplace(lv.records[i]->ID, i);
  // For each level named by a NextID, the first record that names it. Levels absent from this map
  // have no predecessor, which is how the chain check finds the first levels.
  std::map<std::string, std::size_t> pointedBy;
  std::map<int, std::size_t> orders;
  for (std::size_t i = 0; i < lv.records.size(); ++i) {
    const LevelVo& r = *lv.records[i];
    std::string at = lv.Place(i) + " (ID \"" + r.ID + "\")";
    if (r.ID.empty()) report.Error(lv.file, lv.Place(i) + ", field 'ID'", "the level id is empty", "table-empty-key");
    // A dropped record must not claim an Order or a place in the chain, or it would cause false
    // clashes with the records that stay. The lookup adds nothing, since every ID was entered
    // above.
    if (byId[r.ID] != i) continue;  // dropped by the game, reported above
    // A level not built yet lacks its scene and what belongs to it (tip, answer, picture): one
    // code for all of them, so that they can be accepted together while levels are made.
    const bool built = !r.Path.empty() && Vanto::SceneManager::SceneExists(r.Path);
    // When set, this code replaces the usual one for the missing tip, answer pages and picture of
    // the level; null leaves each check its own code.
    const char* own = built ? nullptr : "level-scene-missing";
    if (r.Path.empty()) report.Error(lv.file, at + ", field 'Path'", "no scene named", "level-scene-missing");
    else if (!built) report.Error(lv.file, at + ", field 'Path'", "no scene \"Scenes/" + r.Path + "\"", "level-scene-missing");
    else Shared().levelScenes.insert("Scenes/" + r.Path + ".scene.json");
    if (r.Order < 0 || r.Order > kMaxOrder)
      report.Error(lv.file, at + ", field 'Order'", "expected 0 to " + std::to_string(kMaxOrder) + ", got " + std::to_string(r.Order),
                   "level-order");
    else if (auto [it, fresh] = orders.emplace(r.Order, i); !fresh)
      report.Warning(lv.file, at + ", field 'Order'", "the same Order as " + lv.Place(it->second) + ": their order is left to chance",
                     "level-order");
    // An empty NextID ends the chain. Links to unknown levels are reported but not kept in
    // pointedBy. If A and B both name C, A is recorded first and B is reported as the fork.
    if (!r.NextID.empty()) {
      if (!byId.count(r.NextID)) report.Error(lv.file, at + ", field 'NextID'", "no level \"" + r.NextID + "\"", "level-chain");
      else if (auto [it, fresh] = pointedBy.emplace(r.NextID, i); !fresh)
        report.Error(lv.file, at + ", field 'NextID'",
                     "\"" + r.NextID + "\" already follows " + lv.Place(it->second) + ": the chain forks", "level-chain");
      else if (r.NextID == r.ID)
        report.Error(lv.file, at + ", field 'NextID'", "the level follows itself", "level-chain");
    }
    // 0 or less means that the level has no answer. Otherwise the same number has to occur as
    // LevelID in both the tip table and the answer table, and each one missing is reported
    // separately.
    if (r.AnswerID > 0) {
      bool tip = std::any_of(t.tips.records.begin(), t.tips.records.end(), [&](auto& x) { return x->LevelID == r.AnswerID; });
      bool pages = std::any_of(t.answers.records.begin(), t.answers.records.end(), [&](auto& x) { return x->LevelID == r.AnswerID; });
      if (!tip)
        report.Error(lv.file, at + ", field 'AnswerID'", "no tip " + std::to_string(r.AnswerID) + " in Configs/TipCfg", own ? own : "level-answer");
      if (!pages)
        report.Error(lv.file, at + ", field 'AnswerID'", "no answer pages " + std::to_string(r.AnswerID) + " in Configs/AnswerCfg",
                     own ? own : "level-answer");
    }
    if (!r.Img.empty() && !LWAtlasManager::SP().GetSprite(r.Img))
      report.Error(lv.file, at + ", field 'Img'", "no loaded atlas holds the stage picture \"" + r.Img + "\"", own ? own : "sprite-missing");
    // Asked only if the name table could be read; otherwise every level would be reported for one
    // broken file.
    if (t.names.loaded && !std::any_of(t.names.records.begin(), t.names.records.end(), [&](auto& n) { return n->ID == r.ID; }))
      report.Warning(lv.file, at, "no title in Configs/LevelNameCfg (the id is shown)", "level-name");
  }
  // One chain: a single first level (followed by none), every level on it, no loop.
  auto kept = [&](std::size_t i) { return !lv.records[i]->ID.empty() && byId[lv.records[i]->ID] == i; };
  // The levels that no other follows up to. A sound table has exactly one; a closed loop has none,
  // which is why loops need the separate search below.
  std::vector<std::size_t> heads;
  for (std::size_t i = 0; i < lv.records.size(); ++i)
    if (kept(i) && !pointedBy.count(lv.records[i]->ID)) heads.push_back(i);
  std::set<std::size_t> onChain;
  for (std::size_t h : heads) {
    std::size_t i = h;
    // insert tells whether the level is new, so the walk stops at one already visited and can't
    // run forever. With A -> B -> C and D -> C, the heads are A and D: the first walk marks A, B
    // and C, the second marks D and stops at C.
    while (onChain.insert(i).second) {
      auto next = byId.find(lv.records[i]->NextID);
      if (next == byId.end()) break;
      i = next->second;
    }
  }
  if (heads.size() > 1) {
    std::string firsts;
    for (std::size_t h : heads) firsts += (firsts.empty() ? "\"" : ", \"") + lv.records[h]->ID + "\"";
    report.Error(lv.file, "", "the levels form " + std::to_string(heads.size()) + " chains (first levels " + firsts +
                                  "); NextID should link them into one", "level-chain");
  }
  // Whatever is left is on loops (every level of one is followed by another): one report a loop.
  std::set<std::size_t> looped;
  for (std::size_t i = 0; i < lv.records.size(); ++i) {
    if (!kept(i) || onChain.count(i) || looped.count(i)) continue;
    std::string members;
    // The insert in the condition both marks the level and ends the walk once it returns to where
    // it began.
    for (std::size_t k = i; looped.insert(k).second;) {
      members += (members.empty() ? "\"" : " -> \"") + lv.records[k]->ID + "\"";
      auto next = byId.find(lv.records[k]->NextID);
      if (next == byId.end()) break;
      k = next->second;
    }
    report.Error(lv.file, lv.Place(i) + " (ID \"" + lv.records[i]->ID + "\"), field 'NextID'",
                 "the levels " + members + " follow each other in a loop: the sequence never ends", "level-chain");
  }
}

// Covers the tables whose main content is text per language. The achievement pictures are looked
// up in the atlases, so those must be loaded by now.
void CheckTextTables(ContentReport& report, Tables& t) {
  CheckKeys(report, t.names, [](const LevelNameVo& r) { return Json(r.ID); }, "ID");
  for (std::size_t i = 0; i < t.names.records.size(); ++i) {
    if (t.names.records[i]->ID.empty()) report.Error(t.names.file, t.names.Place(i) + ", field 'ID'", "the id is empty", "table-empty-key");
    CheckTexts(report, t.names.file, t.names.Place(i), t.names.records[i]->LangTxt, "LangTxt");
  }
  CheckKeys(report, t.tips, [](const TipVo& r) { return Json(r.LevelID); }, "LevelID");
  for (std::size_t i = 0; i < t.tips.records.size(); ++i) CheckTexts(report, t.tips.file, t.tips.Place(i), t.tips.records[i]->LangTxt, "LangTxt");
  // No key check here: several answer records may share one LevelID, as they are the pages of one
  // answer.
  for (std::size_t i = 0; i < t.answers.records.size(); ++i) {
    const AnswerVo& r = *t.answers.records[i];
    CheckTexts(report, t.answers.file, t.answers.Place(i), r.LangTxt, "LangTxt");
    // An answer picture is looked up as a sprite resource of its own, unlike the achievement
    // pictures below, which come from the atlases.
    if (!r.TipImg.empty() && !Vanto::Resources::Exists<Vanto::Sprite>(r.TipImg))
      report.Error(t.answers.file, t.answers.Place(i) + ", field 'TipImg'", "no picture \"" + r.TipImg + "\"", "sprite-missing");
  }
  auto& ach = t.achievements;
  CheckKeys(report, ach, [](const AchievementVo& r) { return Json(r.ID); }, "ID");
  for (std::size_t i = 0; i < ach.records.size(); ++i) {
    const AchievementVo& r = *ach.records[i];
    if (r.ID <= 0) report.Error(ach.file, ach.Place(i) + ", field 'ID'", "expected an id above 0 (the game never awards it)", "table-empty-key");
    CheckTexts(report, ach.file, ach.Place(i), r.LangTxt, "LangTxt");
    CheckSprite(report, ach.file, ach.Place(i) + ", field 'Path'", r.Path, "achievement picture");
  }
}

// Items and combinations refer to each other, so both tables have to be read before this runs:
// first each item's links to combinations are checked, then each combination's product and parts.
void CheckItems(ContentReport& report, Tables& t) {
  auto& items = t.items;
  CheckKeys(report, items, [](const BagItemVo& r) { return Json(r.ID); }, "ID");
  // Searches by the ID of the combination record, not by the item it produces; CombineItemID and
  // DecomposeItemID both name such a record.
  auto combine = [&](int id) {
    return std::any_of(t.combines.records.begin(), t.combines.records.end(), [&](auto& c) { return c->ID == id; });
  };
  for (std::size_t i = 0; i < items.records.size(); ++i) {
    const BagItemVo& r = *items.records[i];
    std::string at = items.Place(i) + " (ID " + std::to_string(r.ID) + ")";
    if (r.ID <= 0) report.Error(items.file, items.Place(i) + ", field 'ID'", "expected an id above 0 (0 means no item)", "table-empty-key");
    // Needed next to CheckSprite, which passes over an empty name; between them an item gets one
    // message, either for no icon or for an unknown one.
    if (r.IconUrl.empty()) report.Error(items.file, at + ", field 'IconUrl'", "no icon named", "sprite-missing");
    CheckSprite(report, items.file, at + ", field 'IconUrl'", r.IconUrl, "icon");
    if (r.IsCanCombine && !combine(r.CombineItemID))
      report.Error(items.file, at + ", field 'CombineItemID'", "no combination " + std::to_string(r.CombineItemID) + " in " + t.combines.resource,
                   "item-combination");
    if (r.IsCanDecompose && !combine(r.DecomposeItemID))
      report.Error(items.file, at + ", field 'DecomposeItemID'",
                   "no combination " + std::to_string(r.DecomposeItemID) + " in " + t.combines.resource, "item-combination");
    if (r.IsPile && r.NumPile <= 0) report.Error(items.file, at + ", field 'NumPile'", "a pile holds at least 1", "item-pile");
    if (!r.CustomMould.empty() && !Vanto::Resources::Exists<Vanto::TemplateAsset>(r.CustomMould))
      report.Error(items.file, at + ", field 'CustomMould'", "no template \"" + r.CustomMould + "\"", "template-missing");
    if (!r.Sound.empty() && !Vanto::Resources::Exists<Vanto::AudioClip>(r.Sound))
      report.Error(items.file, at + ", field 'Sound'", "no sound \"" + r.Sound + "\"", "sound-missing");
    // A shown picture may come from a loaded atlas or be a sprite resource of its own; only when
    // both lookups fail is it missing.
    if (r.IsShow && !r.ShowUrl.empty() && !LWAtlasManager::SP().GetSprite(r.ShowUrl) && !Vanto::Resources::Exists<Vanto::Sprite>(r.ShowUrl))
      report.Error(items.file, at + ", field 'ShowUrl'", "no picture \"" + r.ShowUrl + "\"", "sprite-missing");
    // The name texts are taken from the plain JSON, and Before passes "Name" to ReadTable so that
    // the key is not reported as unknown. An item without "Name", or with something other than an
    // object there, is skipped.
    if (i < items.raw.size())
      if (auto n = items.raw[i].find("Name"); n != items.raw[i].end() && n->is_object())
        CheckTexts(report, items.file, at, n->get<std::map<std::string, std::string>>(), "Name");
  }
  auto& cs = t.combines;
  CheckKeys(report, cs, [](const BagItemCombineVo& r) { return Json(r.ID); }, "ID");
  // Returns the first record with the ID, the same one the game keeps among duplicates, or null.
  // The pointer belongs to the table and holds while its records stay in place.
  auto item = [&](int id) -> const BagItemVo* {
    for (auto& r : items.records)
      if (r->ID == id) return r.get();
    return nullptr;
  };
  for (std::size_t i = 0; i < cs.records.size(); ++i) {
    const BagItemCombineVo& c = *cs.records[i];
    std::string at = cs.Place(i) + " (ID " + std::to_string(c.ID) + ")";
    if (!item(c.ItemID)) report.Error(cs.file, at + ", field 'ItemID'", "no item " + std::to_string(c.ItemID) + " in " + items.resource, "item-combination");
    if (c.Items.empty()) report.Error(cs.file, at + ", field 'Items'", "the combination consumes nothing", "item-combination");
    // Items and ItemNums are parallel lists: the count at position k belongs to the part at
    // position k.
    if (c.Items.size() != c.ItemNums.size())
      report.Error(cs.file, at + ", field 'ItemNums'",
                   std::to_string(c.ItemNums.size()) + " counts for " + std::to_string(c.Items.size()) + " items", "item-combination");
    for (std::size_t k = 0; k < c.Items.size(); ++k) {
      const BagItemVo* part = item(c.Items[k]);
      std::string pat = at + ", field 'Items' [" + std::to_string(k) + "]";
      if (!part) {
        report.Error(cs.file, pat, "no item " + std::to_string(c.Items[k]) + " in " + items.resource, "item-combination");
        continue;
      }
      // A missing count was already reported as a difference in length; going on would read past
      // the end of ItemNums.
      if (k >= c.ItemNums.size()) continue;
      int need = c.ItemNums[k];
      // An item that does not pile can be held once only. So a part with a pile of 5 may be asked
      // for up to 5 times, and asking for 2 of an item that does not pile is an error, because the
      // combination could never be made.
      int holds = part->IsPile ? part->NumPile : 1;
      if (need <= 0) report.Error(cs.file, at + ", field 'ItemNums' [" + std::to_string(k) + "]", "expected a count above 0", "item-combination");
      else if (need > holds)
        report.Error(cs.file, at + ", field 'ItemNums' [" + std::to_string(k) + "]",
                     "needs " + std::to_string(need) + " of item " + std::to_string(part->ID) + ", but the bag holds at most " +
                         std::to_string(holds) + " of it",
                     "item-combination");
    }
  }
}

// The tables are gathered in a set because channels may share one; each table is then read and
// reported once, however many channels lead to it. The empty channel name stands for the default
// table.
void CheckChannels(ContentReport& report) {
  std::set<std::string> tables;
  for (const char* channel : {"appstore", "googleplay", "taptap", "oppo", "meizu", "vivo", "review", ""})
    tables.insert(Launch::ChannelTable(channel));
  for (const std::string& resource : tables) {
    // Only the default table is missed when absent; a channel without a table of its own gives no
    // message.
    bool fallback = resource == Launch::ChannelTable("");
    auto t = ReadTable<ChannelInfoVo>(report, resource, false);
    if (!t.present) {
      if (fallback) report.Warning(t.file, "", "the default channel table is missing: store links do nothing", "table-missing");
      continue;
    }
    CheckKeys(report, t, [](const ChannelInfoVo& r) { return Json(r.ID); }, "ID");
    for (std::size_t i = 0; i < t.records.size(); ++i) {
      const ChannelInfoVo& r = *t.records[i];
      std::string at = t.Place(i) + " (ID " + std::to_string(r.ID) + "), field 'Info'";
      // Type decides what Info means: the name of a component class to add, or the path of a
      // template to put in place. It is therefore looked up in a different place for each.
      if (r.Type == ChannelInfoVo::AddScript && !Vanto::ComponentRegistry::Find(r.Info))
        report.Error(t.file, at, "no component class \"" + r.Info + "\"", "channel");
      else if (r.Type == ChannelInfoVo::Replace && !Vanto::Resources::Exists<Vanto::TemplateAsset>(r.Info))
        report.Error(t.file, at, "no template \"" + r.Info + "\"", "channel");
      else if (r.Type != ChannelInfoVo::AddScript && r.Type != ChannelInfoVo::Replace)
        report.Warning(t.file, t.Place(i) + " (ID " + std::to_string(r.ID) + "), field 'Type'",
                       "type " + std::to_string(r.Type) + " does nothing (0 adds a script, 1 replaces by a template)", "channel");
    }
  }
}

// Runs before any scene is built. The order matters: the shared facts are emptied before level
// scenes are added, CheckConfigs loads the atlases, and every table is read before the checks that
// look from one into another.
void Before(ContentReport& report) {
  Shared() = {};
  // The introduction is a level scene too, though the table does not list it.
  if (Vanto::SceneManager::SceneExists("Level0")) Shared().levelScenes.insert("Scenes/Level0.scene.json");
  CheckSettings(report);
  CheckConfigs(report);
  Tables& t = Read();
  // Drops the records of an earlier run, so that none of them can be mistaken for the present
  // content.
  t = {};
  t.levels = ReadTable<LevelVo>(report, LevelVoCfgMgr::ResourceName, true);
  t.names = ReadTable<LevelNameVo>(report, LevelNameVoCfgMgr::ResourceName, true);
  t.tips = ReadTable<TipVo>(report, TipVo::TableName, true);
  t.answers = ReadTable<AnswerVo>(report, AnswerVo::TableName, true);
  t.items = ReadTable<BagItemVo>(report, BagItemVoCfgMgr::ResourceName, true, {"Name"});
  // Optional, like the achievements: if the table is absent its list is empty, and only items or
  // scenes that refer to it cause a report.
  t.combines = ReadTable<BagItemCombineVo>(report, BagItemCombineVoCfgMgr::ResourceName, false);
  t.achievements = ReadTable<AchievementVo>(report, AchievementVoCfgMgr::ResourceName, false);
  CheckLevels(report, t);
  CheckTextTables(report, t);
  CheckItems(report, t);
  CheckChannels(report);
}

// Every item a scene can have in its bag: those picked up there and what they combine into.
std::set<int> Obtainable(const BuiltFacts& f, const Tables& t) {
  std::set<int> have;
  for (auto& [id, _] : f.pickedItems) have.insert(id);
  // Repeats until a whole pass adds nothing, because one combination can use the product of
  // another. With 1 and 2 picked up, and the records 4 = 3 + 1 and 3 = 1 + 2 in that order, the
  // first pass adds 3, the second adds 4 and the third ends the loop. It ends for certain, as each
  // product is added only once.
  for (bool grew = true; grew;) {
    grew = false;
    for (auto& c : t.combines.records)
      if (!have.count(c->ItemID) && !c->Items.empty() &&
          std::all_of(c->Items.begin(), c->Items.end(), [&](int p) { return have.count(p) > 0; }))
        grew = have.insert(c->ItemID).second;
  }
  return have;
}

// Needs the tables Before has read and the facts gathered while the scenes were built, so it can
// only run as the later of the two passes.
void After(ContentReport& report) {
  Facts& facts = Shared();
  Tables& t = Read();
  // An event sent somewhere else in the content, or one not marked strict, is only a warning; a
  // strict event that nothing sends is an error. The wording depends only on whether it is sent
  // elsewhere.
  for (auto& u : facts.unsent) {
    if (facts.sentAnywhere.count(u.event) || !u.strict)
      report.Warning(u.at.file, u.at.place,
                     std::string(facts.sentAnywhere.count(u.event) ? "nothing in this file" : "nothing in the content") +
                         " sends the event '" + u.event + "'",
                     "event-unsent");
    else
      report.Error(u.at.file, u.at.place, "nothing in the content sends the event '" + u.event + "' (misspelt?)", "event-unsent");
  }
  std::set<int> achievements;
  for (auto& a : t.achievements.records) achievements.insert(a->ID);
  std::set<int> items;
  for (auto& i : t.items.records) items.insert(i->ID);
  std::map<std::string, std::set<int>> obtainable;  // scene file -> items
  // References to achievements and items are checked in everything that was built, but only scenes
  // enter obtainable, since the searches below ask what a player can hold in one scene. An awarded
  // id of 0 or less is passed over.
  for (auto& [file, f] : facts.built) {
    for (auto& [id, at] : f.awarded)
      if (id > 0 && !achievements.count(id))
        report.Error(at.file, at.place + ", field 'AchievementID'", "no achievement " + std::to_string(id) + " in Configs/AchievementCfg",
                     "achievement-missing");
    for (auto& [id, at] : f.pickedItems)
      if (!items.count(id))
        report.Error(at.file, at.place + ", field 'ItemID'", "no item " + std::to_string(id) + " in Configs/BagItemCfg", "item-missing");
    if (f.scene) obtainable[file] = Obtainable(f, t);
  }
  for (std::size_t i = 0; i < t.items.records.size(); ++i) {
    const BagItemVo& r = *t.items.records[i];
    std::vector<std::string> users;
    for (auto& [file, have] : obtainable)
      if (have.count(r.ID)) users.push_back(file);
    // An item no scene lets the player have can't be used anywhere, so its targets are not judged.
    if (users.empty()) continue;
    for (std::size_t k = 0; k < r.UseTarget.size(); ++k) {
      const std::string& target = r.UseTarget[k];
      // One scene with the target is enough, as an item may be usable in several levels with
      // different objects. The names in users are keys of facts.built, so the lookup adds no
      // entry.
      bool found = std::any_of(users.begin(), users.end(), [&](auto& f) { return facts.built[f].objectNames.count(target) > 0; });
      if (!found) {
        std::string list;
        for (auto& u : users) list += (list.empty() ? "" : ", ") + u;
        report.Error(t.items.file, t.items.Place(i) + " (ID " + std::to_string(r.ID) + "), field 'UseTarget' [" + std::to_string(k) + "]",
                     "no object '" + target + "' in the scenes that use the item (" + list + ")", "item-use-target");
      }
    }
  }
  // A combination whose parts are each picked up somewhere but never all in one level.
  for (std::size_t i = 0; i < t.combines.records.size(); ++i) {
    const BagItemCombineVo& c = *t.combines.records[i];
    // all_of is true for an empty list, so a combination without parts would give a meaningless
    // answer here; CheckItems has already reported it.
    if (c.Items.empty()) continue;
    // Compares two questions: is each part obtainable in some scene, and does one scene offer them
    // all? With part 1 only in one level and part 2 only in another, the answers are yes and no,
    // which is reported. A part found nowhere makes the first answer no, so nothing is said here.
    bool eachSomewhere = std::all_of(c.Items.begin(), c.Items.end(), [&](int p) {
      return std::any_of(obtainable.begin(), obtainable.end(), [&](auto& o) { return o.second.count(p) > 0; });
    });
    bool allInOne = std::any_of(obtainable.begin(), obtainable.end(), [&](auto& o) {
      return std::all_of(c.Items.begin(), c.Items.end(), [&](int p) { return o.second.count(p) > 0; });
    });
    if (eachSomewhere && !allInOne)
      report.Error(t.combines.file, t.combines.Place(i) + " (ID " + std::to_string(c.ID) + "), field 'Items'",
                   "no level lets the player collect all its parts (the bag empties between levels)", "item-combination");
  }
  // Lets go of the atlases that CheckConfigs loaded and that stayed loaded between the two passes.
  LWAtlasManager::SP().Clear();
}

// The initialiser runs while the program's static objects are set up, so the passes are registered
// without anyone calling into this code. The value itself is not read.
[[maybe_unused]] const bool registered = [] {
  Vanto::RegisterContentPass(Vanto::ContentPhase::Before, Before);
  Vanto::RegisterContentPass(Vanto::ContentPhase::After, After);
  return true;
}();

}  // namespace

}  // namespace Game::Check
