/*
 * Turns the JSON text of a clip into an AnimationClip and samples its curves. The resource loader
 * calls FromText, which parses the text and hands the result to Parse; Parse reads the curves and
 * events through ReadCurve and ReadEvent, settles the length, and then groups the curve indices by
 * addressed object. Shape rules are checked while reading, so Sample and SampleSprite check
 * nothing again and rely on non-empty keys in time order. The helpers throw with a short
 * description of the place, and Parse puts the file name in front.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"

namespace Vanto {
namespace {

using Json = nlohmann::json;

// Links a property name in content to the kind of curve it makes and, for the Channel kind, the
// channel it drives.
struct PropertyName {
  const char* name;
  AnimCurve::Kind kind;
  AnimChannel channel;
};

// "alpha" and "color.a" name the same channel, so a clip that uses both for one object is refused
// as a duplicate. The PositionX in the sprite, active and float rows is a filler: the channel is
// read for the Channel kind alone. "scale" is not in the table because it drives three channels;
// ReadCurve handles it apart.
constexpr PropertyName kProperties[] = {
    {"position.x", AnimCurve::Kind::Channel, AnimChannel::PositionX},
    {"position.y", AnimCurve::Kind::Channel, AnimChannel::PositionY},
    {"position.z", AnimCurve::Kind::Channel, AnimChannel::PositionZ},
    {"scale.x", AnimCurve::Kind::Channel, AnimChannel::ScaleX},
    {"scale.y", AnimCurve::Kind::Channel, AnimChannel::ScaleY},
    {"scale.z", AnimCurve::Kind::Channel, AnimChannel::ScaleZ},
    {"rotation.z", AnimCurve::Kind::Channel, AnimChannel::RotationZ},
    {"color.r", AnimCurve::Kind::Channel, AnimChannel::ColorR},
    {"color.g", AnimCurve::Kind::Channel, AnimChannel::ColorG},
    {"color.b", AnimCurve::Kind::Channel, AnimChannel::ColorB},
    {"color.a", AnimCurve::Kind::Channel, AnimChannel::ColorA},
    {"alpha", AnimCurve::Kind::Channel, AnimChannel::ColorA},
    {"sprite", AnimCurve::Kind::Sprite, AnimChannel::PositionX},
    {"active", AnimCurve::Kind::Active, AnimChannel::PositionX},
    {"float", AnimCurve::Kind::Float, AnimChannel::PositionX},
};

// Indexed by AnimChannel, so the order must follow the enum. The names serve the duplicate-curve
// messages in Parse.
const char* kChannelNames[kAnimChannelCount] = {"position.x", "position.y", "position.z", "scale.x",
                                                "scale.y",    "scale.z",    "rotation.z", "color.r",
                                                "color.g",    "color.b",    "color.a"};

// Reads an optional number; a present value must be a finite number.
float Number(const Json& j, const std::string& what) {
  if (!j.is_number()) throw FormatError(what + " must be a number, not " + j.dump());
  double v = j.get<double>();
  if (!std::isfinite(v)) throw FormatError(what + " must be finite");
  return float(v);
}

std::string Text(const Json& j, const std::string& what) {
  if (!j.is_string()) throw FormatError(what + " must be text, not " + j.dump());
  return j.get<std::string>();
}

// An unknown key is an error, so a misspelt optional key such as "interpolatoin" is reported and
// does not silently leave the default in place. Callers make sure that obj is an object first.
void CheckKeys(const Json& obj, std::initializer_list<const char*> allowed, const std::string& what) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok |= it.key() == a;
    if (!ok) throw FormatError(what + ": unknown key '" + it.key() + "'");
  }
}

// A key is [time, value] or {"time": t, "value": v}.
std::pair<float, const Json*> KeyParts(const Json& k, const std::string& what) {
  // The returned pointer leads into k itself, so the JSON document must outlive its use. The value
  // stays unread here because its type depends on the kind of curve.
  if (k.is_array() && k.size() == 2) return {Number(k[0], what + " time"), &k[1]};
  if (k.is_object() && k.contains("time") && k.contains("value")) {
    CheckKeys(k, {"time", "value"}, what);
    return {Number(k["time"], what + " time"), &k["value"]};
  }
  throw FormatError(what + " must be [time, value] or {\"time\": t, \"value\": v}, not " + k.dump());
}

AnimCurve ReadCurve(const Json& c, const std::string& what) {
  if (!c.is_object()) throw FormatError(what + " must be an object");
  CheckKeys(c, {"path", "property", "component", "name", "interpolation", "keys"}, what);
  AnimCurve curve;
  if (c.contains("path")) curve.path = Text(c["path"], what + " path");
  if (!c.contains("property")) throw FormatError(what + " has no property");
  std::string property = Text(c["property"], what + " property");
  const PropertyName* found = nullptr;
  for (const auto& p : kProperties)
    if (property == p.name) found = &p;
  // Uniform scale is carried as a Channel curve with ScaleX as its nominal channel; the property
  // text set at the end of this function tells it from a plain "scale.x" curve.
  bool uniformScale = property == "scale";
  if (!found && !uniformScale) throw FormatError(what + ": unknown property \"" + property + "\"");
  curve.kind = found ? found->kind : AnimCurve::Kind::Channel;
  curve.channel = found ? found->channel : AnimChannel::ScaleX;
  if (curve.kind == AnimCurve::Kind::Float) {
    if (!c.contains("name")) throw FormatError(what + ": a float curve needs the property's \"name\"");
    curve.property = Text(c["name"], what + " name");
    if (c.contains("component")) curve.component = Text(c["component"], what + " component");
  } else if (c.contains("name") || c.contains("component")) {
    // Refused because other kinds would ignore these keys, and the content would seem to address
    // one component while it reaches others.
    throw FormatError(what + ": \"name\" and \"component\" belong to float curves only");
  }
  if (c.contains("interpolation")) {
    std::string mode = Text(c["interpolation"], what + " interpolation");
    if (mode == "step") curve.step = true;
    else if (mode != "linear") throw FormatError(what + ": interpolation must be \"linear\" or \"step\", not \"" + mode + "\"");
  }
  // These values cannot be blended, so stepping is forced even when the content asks for "linear".
  if (curve.kind == AnimCurve::Kind::Sprite || curve.kind == AnimCurve::Kind::Active) curve.step = true;

  if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty())
    throw FormatError(what + " needs a non-empty list of keys");
  // Below the lowest time accepted, so the first key passes the order check. Equal times are
  // allowed: two keys at the same time make a jump, and sampling at that time gives the later one.
  float last = -1;
  for (std::size_t i = 0; i < c["keys"].size(); ++i) {
    std::string kw = what + " key " + std::to_string(i);
    auto [time, value] = KeyParts(c["keys"][i], kw);
    if (time < 0) throw FormatError(kw + ": time must not be negative");
    if (time < last) throw FormatError(kw + ": keys must be in time order");
    last = time;
    switch (curve.kind) {
      case AnimCurve::Kind::Sprite:
        if (!value->is_null() && !value->is_string()) throw FormatError(kw + ": a sprite is a path or null");
        // A null sprite is kept as an empty name.
        curve.spriteKeys.push_back({time, value->is_null() ? std::string() : value->get<std::string>()});
        break;
      case AnimCurve::Kind::Active:
        if (!value->is_boolean()) throw FormatError(kw + ": active is true or false");
        // The flag is stored as 1 or 0 so that it shares the float keys and Sample;
        // Animator::ApplyPose turns it back with a threshold of 0.5.
        curve.keys.push_back({time, value->get<bool>() ? 1.0f : 0.0f});
        break;
      default: curve.keys.push_back({time, Number(*value, kw + " value")}); break;
    }
  }
  // A float curve may also be named "scale", but it has the Float kind and is grouped by another
  // case in Parse, so the two do not mix.
  if (uniformScale) curve.property = "scale";  // marks the uniform form for grouping
  return curve;
}

AnimEvent ReadEvent(const Json& e, const std::string& what) {
  if (!e.is_object()) throw FormatError(what + " must be an object");
  CheckKeys(e, {"time", "function", "string", "int", "float"}, what);
  AnimEvent ev;
  if (!e.contains("time")) throw FormatError(what + " has no time");
  ev.time = Number(e["time"], what + " time");
  if (ev.time < 0) throw FormatError(what + ": time must not be negative");
  if (!e.contains("function")) throw FormatError(what + " has no function");
  ev.function = Text(e["function"], what + " function");
  if (ev.function.empty()) throw FormatError(what + ": function is empty");
  // Counts the argument keys present. The event has one argument slot, so a second key would
  // overwrite the first; the check after the reads refuses that. With none of them the argument
  // stays empty.
  int args = 0;
  if (e.contains("string")) ev.arg = Text(e["string"], what + " string"), ++args;
  if (e.contains("float")) ev.arg = Number(e["float"], what + " float"), ++args;
  if (e.contains("int")) {
    if (!e["int"].is_number_integer()) throw FormatError(what + " int must be a whole number");
    ev.arg = e["int"].get<int>();
    ++args;
  }
  if (args > 1) throw FormatError(what + ": at most one of string, int and float");
  return ev;
}

}  // namespace

// Finds the first key after time and blends from the key before it. Keys (0, 10) and (2, 20) at
// time 0.5 give 10 + 10 * 0.25 = 12.5. Before the first key the first value holds, after the last
// key the last one. The list must not be empty.
float AnimCurve::Sample(float time) const {
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimKey& k) { return t < k.time; });
  if (it == keys.begin()) return keys.front().value;
  if (it == keys.end()) return keys.back().value;
  const AnimKey& a = *(it - 1);
  if (step) return a.value;
  // Since b lies strictly after time and a does not, the divisor below is above zero even when the
  // curve has keys at equal times.
  const AnimKey& b = *it;  // b.time > time >= a.time
  return a.value + (b.value - a.value) * ((time - a.time) / (b.time - a.time));
}

// The same search as in Sample, without blending. The reference points into the curve's own keys,
// so it is good only as long as the curve is left alone.
const std::string& AnimCurve::SampleSprite(float time) const {
  auto it = std::upper_bound(spriteKeys.begin(), spriteKeys.end(), time,
                             [](float t, const SpriteKey& k) { return t < k.time; });
  return it == spriteKeys.begin() ? spriteKeys.front().sprite : (it - 1)->sprite;
}

std::shared_ptr<AnimationClip> AnimationClip::FromText(std::string_view text, const std::string& file) {
  Json j;
  try {
    j = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw ParseError(file + ": not valid JSON: " + e.what());
  }
  // Outside the try block, because Parse already puts the file name in its messages.
  return Parse(j, file);
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(const Json& j, const std::string& file) {
  auto clip = std::make_shared<AnimationClip>();
  try {
    if (!j.is_object()) throw FormatError("an animation clip is an object {\"length\", \"loop\", \"curves\", \"events\"}");
    CheckKeys(j, {"length", "loop", "curves", "events"}, "the clip");
    float latest = 0;
    if (j.contains("curves")) {
      if (!j["curves"].is_array()) throw FormatError("curves must be a list");
      for (std::size_t i = 0; i < j["curves"].size(); ++i) {
        clip->curves_.push_back(ReadCurve(j["curves"][i], "curve " + std::to_string(i)));
        const AnimCurve& c = clip->curves_.back();
        // ReadCurve has checked that the keys are in time order and not empty, so the last key is
        // the latest. Sprite curves keep their keys in a list of their own, and the other one is
        // empty for them.
        latest = std::max(latest, c.kind == AnimCurve::Kind::Sprite ? c.spriteKeys.back().time : c.keys.back().time);
      }
    }
    if (j.contains("events")) {
      if (!j["events"].is_array()) throw FormatError("events must be a list");
      for (std::size_t i = 0; i < j["events"].size(); ++i) {
        clip->events_.push_back(ReadEvent(j["events"][i], "event " + std::to_string(i)));
        latest = std::max(latest, clip->events_.back().time);
      }
      // CollectEvents in the animator walks this list in order and so queues the events of one
      // loop by time without sorting again.
      std::stable_sort(clip->events_.begin(), clip->events_.end(),
                       [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
    if (j.contains("loop")) {
      if (!j["loop"].is_boolean()) throw FormatError("loop must be true or false");
      clip->loop_ = j["loop"].get<bool>();
    }
    // Without an explicit length the clip ends at its last key or event: a last key at 1.5 and an
    // event at 2 give 2. An explicit length may be longer, which holds the last values, but not
    // shorter.
    clip->length_ = latest;
    if (j.contains("length")) {
      clip->length_ = Number(j["length"], "length");
      if (clip->length_ < 0) throw FormatError("length must not be negative");
      if (latest > clip->length_)
        throw FormatError("a key or event at " + std::to_string(latest) + " s lies past the length " +
                          std::to_string(clip->length_) + " s");
    }

    // Gather the curves by addressed object; one curve per property and object.
    for (int i = 0; i < int(clip->curves_.size()); ++i) {
      const AnimCurve& c = clip->curves_[i];
      auto t = std::find_if(clip->targets_.begin(), clip->targets_.end(), [&](const AnimTarget& x) { return x.path == c.path; });
      if (t == clip->targets_.end()) {
        clip->targets_.emplace_back();
        clip->targets_.back().path = c.path;
        // Adding a target may move the vector's storage, so the iterator is taken anew.
        t = clip->targets_.end() - 1;
      }
      // A slot holds a curve index, with -1 for free. Taking a slot twice is an error, since the
      // two curves would write the same property in each pose. A "scale" curve claims all three
      // scale slots and so also clashes with a "scale.x" curve on the same object.
      auto claim = [&](int& slot, const char* name) {
        if (slot >= 0)
          throw FormatError("curve " + std::to_string(i) + ": '" + c.path + "' already has a curve for " + name);
        slot = i;
      };
      switch (c.kind) {
        case AnimCurve::Kind::Channel:
          if (c.property == "scale") {
            for (AnimChannel ch : {AnimChannel::ScaleX, AnimChannel::ScaleY, AnimChannel::ScaleZ})
              claim(t->channels[int(ch)], kChannelNames[int(ch)]);
          } else {
            claim(t->channels[int(c.channel)], kChannelNames[int(c.channel)]);
          }
          break;
        case AnimCurve::Kind::Sprite: claim(t->sprite, "sprite"); break;
        case AnimCurve::Kind::Active: claim(t->active, "active"); break;
        case AnimCurve::Kind::Float:
          // Only an equal pair of name and component counts as a duplicate. A curve for any
          // component and one for a named component may drive the same property; the indices are
          // kept in file order, so the later curve is applied last.
          for (int other : t->floats)
            if (clip->curves_[other].property == c.property && clip->curves_[other].component == c.component)
              throw FormatError("curve " + std::to_string(i) + ": '" + c.path + "' already has a curve for " + c.property);
          t->floats.push_back(i);
          break;
      }
    }
    for (AnimTarget& t : clip->targets_) {
      // Tests a run of channels from first to last, which relies on the position, scale and colour
      // channels each standing together in the enum.
      auto any = [&](AnimChannel from, AnimChannel to) {
        for (int ch = int(from); ch <= int(to); ++ch)
          if (t.channels[ch] >= 0) return true;
        return false;
      };
      t.hasPosition = any(AnimChannel::PositionX, AnimChannel::PositionZ);
      t.hasScale = any(AnimChannel::ScaleX, AnimChannel::ScaleZ);
      t.hasColor = any(AnimChannel::ColorR, AnimChannel::ColorA);
    }
  } catch (const ParseError&) {
    // Passed on as it is, so its type and text are not changed by the handler below.
    throw;
  } catch (const std::exception& e) {
    // Also catches what the JSON library throws for a value it cannot convert, so callers see one
    // error type with the file name in it.
    throw FormatError(file + ": " + e.what());
  }
  return clip;
}

namespace {
// Registered during static initialisation. The text view points into the file's bytes without a
// copy; this is enough because FromText has finished with it when it returns.
RegisterResourceLoader<AnimationClip> clipLoader({".anim.json"}, [](const ResourceFile& f) -> std::shared_ptr<Asset> {
  return AnimationClip::FromText(std::string_view(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size()), f.file);
});
}  // namespace

}  // namespace Vanto
