/*
 * Turns controller JSON into layers of states and stops at the first mistake with an exception. A
 * resource load enters FromText, which parses the text and hands the document to Parse; from there
 * each layer reads its states, and each state fetches its clip through the loadClip callback. The
 * readers name the layer or state in their messages and Parse puts the file in front, so a
 * controller is returned complete or not at all.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include "engine/core/Errors.h"

namespace Vanto {
namespace {

using Json = nlohmann::json;

// A misspelt key would otherwise be skipped and its default used without a word. Callers check
// first that obj is an object.
void CheckKeys(const Json& obj, std::initializer_list<const char*> allowed, const std::string& what) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok |= it.key() == a;
    if (!ok) throw FormatError(what + ": unknown key '" + it.key() + "'");
  }
}

std::string Text(const Json& j, const std::string& what) {
  if (!j.is_string()) throw FormatError(what + " must be text, not " + j.dump());
  return j.get<std::string>();
}

AnimatorState ReadState(const Json& s, const std::string& what, const AnimatorController::ClipLoader& loadClip) {
  if (!s.is_object()) throw FormatError(what + " must be an object");
  CheckKeys(s, {"name", "clip", "speed", "loop"}, what);
  AnimatorState st;
  if (!s.contains("name")) throw FormatError(what + " has no name");
  st.name = Text(s["name"], what + " name");
  if (st.name.empty()) throw FormatError(what + ": the name is empty");
  const std::string named = "state '" + st.name + "'";
  // A null clip counts the same as no clip: the state stays empty.
  if (s.contains("clip") && !s["clip"].is_null()) {
    std::string path = Text(s["clip"], named + " clip");
    try {
      st.clip = loadClip(path);
    } catch (const std::exception& e) {
      throw FormatError(named + ": clip \"" + path + "\": " + e.what());
    }
    // A loader that throws was handled above; one that returns null ends here, so a state that
    // names a clip always has it.
    if (!st.clip) throw FormatError(named + ": no animation clip \"" + path + "\" (looked for " + path + ".anim.json)");
    // Set before the state's own key is read, so "loop": false wins over a looping clip.
    st.loop = st.clip->Loop();
  }
  if (s.contains("speed")) {
    // The type test comes first because get<double> throws its own type error on text. Zero is
    // allowed.
    if (!s["speed"].is_number() || !std::isfinite(s["speed"].get<double>()) || s["speed"].get<double>() < 0)
      throw FormatError(named + ": speed must be a number >= 0, not " + s["speed"].dump());
    st.speed = s["speed"].get<float>();
  }
  if (s.contains("loop")) {
    if (!s["loop"].is_boolean()) throw FormatError(named + ": loop must be true or false");
    st.loop = s["loop"].get<bool>();
  }
  return st;
}

AnimatorLayer ReadLayer(const Json& l, const std::string& what, const AnimatorController::ClipLoader& loadClip) {
  if (!l.is_object()) throw FormatError(what + " must be an object");
  CheckKeys(l, {"name", "default", "states"}, what);
  AnimatorLayer layer;
  if (l.contains("name")) layer.name = Text(l["name"], what + " name");
  if (!l.contains("states") || !l["states"].is_array()) throw FormatError(what + " needs a list of states");
  for (std::size_t i = 0; i < l["states"].size(); ++i) {
    AnimatorState st = ReadState(l["states"][i], what + " state " + std::to_string(i), loadClip);
    // Names must be unique within a layer, since Find returns the first match and would never
    // reach a second.
    if (layer.Find(st.name) >= 0) throw FormatError(what + ": two states are named '" + st.name + "'");
    layer.states.push_back(std::move(st));
  }
  if (l.contains("default")) {
    std::string name = Text(l["default"], what + " default");
    // Needs the states read above. A default beside an empty list fails too, as Find gives -1.
    layer.defaultState = layer.Find(name);
    if (layer.defaultState < 0) throw FormatError(what + ": the default state '" + name + "' is not one of its states");
  } else if (!layer.states.empty()) {
    layer.defaultState = 0;
  }
  return layer;
}

}  // namespace

int AnimatorLayer::Find(std::string_view stateName) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return int(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromText(std::string_view text, const std::string& file,
                                                                 const ClipLoader& loadClip) {
  Json j;
  try {
    j = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw ParseError(file + ": not valid JSON: " + e.what());
  }
  return Parse(j, file, loadClip);
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(const Json& j, const std::string& file,
                                                              const ClipLoader& loadClip) {
  auto ctrl = std::make_shared<AnimatorController>();
  try {
    if (!j.is_object()) throw FormatError("a controller is an object with \"layers\" (or \"states\")");
    // The presence of "layers" picks the form. A "states" key beside it is then refused as
    // unknown, not dropped.
    if (j.contains("layers")) {
      CheckKeys(j, {"layers"}, "the controller");
      if (!j["layers"].is_array() || j["layers"].empty()) throw FormatError("layers must be a non-empty list");
      for (std::size_t i = 0; i < j["layers"].size(); ++i)
        ctrl->layers_.push_back(ReadLayer(j["layers"][i], "layer " + std::to_string(i), loadClip));
    } else {
      // One layer written without the wrapper: {"default": ..., "states": [...]}.
      ctrl->layers_.push_back(ReadLayer(j, "the controller", loadClip));
    }
  } catch (const std::exception& e) {
    // Gives messages such as "hero.controller.json: layer 0: two states are named 'run'". Other
    // exception types thrown while reading become FormatError here as well.
    throw FormatError(file + ": " + e.what());
  }
  return ctrl;
}

namespace {
// The view over f.bytes is read only while FromText runs; the states keep their own copies of the
// names.
RegisterResourceLoader<AnimatorController> controllerLoader(
    {".controller.json"}, [](const ResourceFile& f) -> std::shared_ptr<Asset> {
      return AnimatorController::FromText(std::string_view(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size()),
                                          f.file, [](const std::string& path) { return Resources::Load<AnimationClip>(path); });
    });
}  // namespace

}  // namespace Vanto
