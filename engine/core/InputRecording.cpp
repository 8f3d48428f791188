/*
 * Writes a run's input as line-based text, parses that text back, and plugs into the app's frames
 * to record or replay it. InputRecorder copies each frame's input into a RecordedFrame and keeps
 * it only if something is in it; InputReplayer walks those frames in order and overwrites the
 * polled input with them. Both carry state from FrameDelta into FrameInput, so FrameDelta has to
 * run first in a frame. ToText and Parse must change together, as one reads what the other writes.
 * WorldChecksum is taken at the same point of the frame on both sides, which makes the digests
 * comparable.
 */
#include "engine/core/InputRecording.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Vanto {

namespace {

// The order must match TouchPhase: ToText indexes this string with the phase's value and Parse
// turns a letter's offset back into the phase, so 'E' at offset 3 is Ended.
constexpr const char* kPhases = "BMSEC";  // Began, Moved, Stationary, Ended, Canceled

// Nine significant digits bring a float back bit for bit.
std::string num(float v) {
  // The default step of 1/60 becomes "0.0166666675". The longest result, with sign and exponent,
  // fits well within 32 characters.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", double(v));
  return buf;
}

std::string bits(const std::array<bool, 3>& b) { return {b[0] ? '1' : '0', b[1] ? '1' : '0', b[2] ? '1' : '0'}; }

// A cursor over the blank-separated words of one part of a line. Each failure goes through fail,
// which puts the file name and line number in front of the reason.
class Line {
public:
  // Stream extraction treats a carriage return as a blank, so text with CRLF line ends splits into
  // the same words.
  Line(const std::string& name, int line, std::string_view text) : where_(name + ":" + std::to_string(line) + ": ") {
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) words_.push_back(w);
  }
  [[noreturn]] void fail(const std::string& why) const { throw RecordingError(where_ + why); }
  bool done() const { return at_ >= words_.size(); }
  // Needs a word to be left: check done() first, since nothing is tested here.
  const std::string& peek() const { return words_[at_]; }
  std::string word(const char* what) {
    if (done()) fail(std::string("missing ") + what);
    return words_[at_++];
  }
  // The whole word has to be consumed, so "1.5x" fails instead of reading as 1.5. Words such as
  // "nan" do parse, which is why the range checks in Parse are written to reject them.
  float real(const char* what) {
    const std::string w = word(what);
    float v = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size()) fail("\"" + w + "\" is not a number (" + what + ")");
    return v;
  }
  // T sets the accepted range: "3000000000" fails as an int, and "-1" fails for the unsigned seed.
  template <class T>
  T whole(const char* what) {
    const std::string w = word(what);
    T v{};
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size()) fail("\"" + w + "\" is not a whole number (" + what + ")");
    return v;
  }
  std::array<bool, 3> buttons(const char* what) {
    const std::string w = word(what);
    if (w.size() != 3 || w.find_first_not_of("01") != std::string::npos) fail("\"" + w + "\" is not three 0/1 buttons");
    return {w[0] == '1', w[1] == '1', w[2] == '1'};
  }

private:
  std::string where_;
  std::vector<std::string> words_;
  std::size_t at_ = 0;
};

}  // namespace

// Decides which frames the recorder keeps. A digest alone is enough to keep one, and so is a touch
// that did not move, because the replayer reports no touches for a frame that is missing. Held
// buttons need no test, as mouseChanged covers them.
bool RecordedFrame::Empty() const {
  return !delta && touches.empty() && !mouseChanged && scroll.x == 0 && scroll.y == 0 && keysDown.empty() && keysUp.empty() &&
         !focus && !pause && !quit && !checksum;
}

std::string InputRecording::ToText() const {
  std::ostringstream out;
  out << "# lwgame recording: one line per frame with input (see docs/recordings.md)\n"
      << "lwrec 1\n"
      << "seed " << seed << "\n"
      << "screen " << width << " " << height << "\n"
      << "touch " << (touch ? 1 : 0) << "\n"
      << "scene " << scene << "\n"
      << "dt " << num(delta) << "\n"
      << "frames " << frames << "\n";
  for (const RecordedFrame& f : events) {
    out << f.frame;
    if (f.delta) out << " dt " << num(*f.delta);
    for (const Touch& t : f.touches) {
      // Raw position and deltas are not written: Parse copies the raw position from the position,
      // and the replayer works out the deltas.
      out << " | t " << t.fingerId << " " << kPhases[int(t.phase)] << " " << num(t.position.x) << " " << num(t.position.y);
      if (t.tapCount != 1) out << " taps " << t.tapCount;
    }
    if (f.mouseChanged && f.mousePosition)
      out << " | m " << num(f.mousePosition->x) << " " << num(f.mousePosition->y) << " " << bits(f.mouseHeld) << " "
          << bits(f.mouseDown) << " " << bits(f.mouseUp);
    if (f.scroll.x != 0 || f.scroll.y != 0) out << " | w " << num(f.scroll.x) << " " << num(f.scroll.y);
    for (int k : f.keysDown) out << " | k+ " << k;
    for (int k : f.keysUp) out << " | k- " << k;
    if (f.focus) out << " | focus " << (*f.focus ? 1 : 0);
    if (f.pause) out << " | pause " << (*f.pause ? 1 : 0);
    if (f.quit) out << " | quit";
    // Padded to 16 hexadecimal digits; with the terminator that is 17 of the 24 bytes.
    if (f.checksum) {
      char buf[24];
      std::snprintf(buf, sizeof buf, "%016" PRIx64, *f.checksum);
      out << " | sum " << buf;
    }
    out << "\n";
  }
  return out.str();
}

// The first line with content must be "lwrec 1". After it, a line is told apart by its first word:
// a known setting name, or else a frame number.
InputRecording InputRecording::Parse(std::string_view text, const std::string& name) {
  InputRecording rec;
  bool header = false;
  int lineNo = 0;
  std::size_t start = 0;
  // Starting at 0 makes 1 the lowest frame number accepted.
  std::int64_t lastFrame = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline still counts as a line.
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    raw = raw.substr(0, raw.find('#'));
    // Parts of a frame line are separated by '|'.
    std::vector<std::string_view> parts;
    // Yields at least one part, so parts[0] exists even for a blank line. "12 | quit" gives "12 "
    // and " quit".
    for (std::size_t from = 0;;) {
      const std::size_t bar = raw.find('|', from);
      parts.push_back(raw.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
      if (bar == std::string_view::npos) break;
      from = bar + 1;
    }
    Line first(name, lineNo, parts[0]);
    // Blank and comment-only lines are skipped, but one such as "| quit" has entries without a
    // frame to belong to and is refused.
    if (first.done()) {
      if (parts.size() > 1) first.fail("a frame line starts with its frame number");
      continue;
    }
    const std::string head = first.peek();
    if (!header) {
      if (first.word("lwrec") != "lwrec" || first.whole<int>("version") != 1) first.fail("a recording starts with \"lwrec 1\"");
      header = true;
      continue;
    }
    if (head == "seed") { first.word("seed"); rec.seed = first.whole<std::uint64_t>("seed"); continue; }
    if (head == "screen") {
      first.word("screen");
      rec.width = first.whole<int>("width");
      rec.height = first.whole<int>("height");
      if (rec.width <= 0 || rec.height <= 0 || rec.width > 16384 || rec.height > 16384) first.fail("the screen size is out of range");
      continue;
    }
    if (head == "touch") { first.word("touch"); rec.touch = first.whole<int>("touch") != 0; continue; }
    if (head == "scene") { first.word("scene"); rec.scene = first.done() ? "" : first.word("scene"); continue; }
    if (head == "dt") {
      first.word("dt");
      rec.delta = first.real("dt");
      // Written as a negated range so that NaN, which fails both comparisons, is refused too.
      if (!(rec.delta > 0 && rec.delta <= 1)) first.fail("the frame time is out of range");
      continue;
    }
    if (head == "frames") { first.word("frames"); rec.frames = first.whole<std::int64_t>("frames"); continue; }

    RecordedFrame f;
    f.frame = first.whole<std::int64_t>("frame");
    // Strictly rising numbers let the replayer move through the events with one forward index; a
    // repeated frame would never be reached by it.
    if (f.frame <= lastFrame) first.fail("frame " + std::to_string(f.frame) + " comes after frame " + std::to_string(lastFrame));
    lastFrame = f.frame;
    if (!first.done()) {
      if (first.word("dt") != "dt") first.fail("after the frame number only \"dt SECONDS\" may follow");
      f.delta = first.real("dt");
      // Zero is allowed for a single frame, unlike for the default step in the header.
      if (!(*f.delta >= 0 && *f.delta <= 1)) first.fail("the frame time is out of range");
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
      Line p(name, lineNo, parts[i]);
      const std::string kind = p.word("an entry");
      if (kind == "t") {
        Touch t;
        t.fingerId = p.whole<int>("finger");
        const std::string phase = p.word("phase");
        const char* at = phase.size() == 1 ? std::strchr(kPhases, phase[0]) : nullptr;
        // strchr also matches the string's terminator, so a word made of one NUL character is
        // caught by the second test.
        if (!at || !*at) p.fail("\"" + phase + "\" is not a touch phase (B, M, S, E, C)");
        t.phase = TouchPhase(at - kPhases);
        // Braces evaluate from left to right, so x is read before y; the order in function-call
        // arguments would not be fixed.
        t.position = {p.real("x"), p.real("y")};
        t.rawPosition = t.position;
        if (!p.done()) {
          if (p.word("taps") != "taps") p.fail("a touch may end with \"taps N\"");
          t.tapCount = p.whole<int>("taps");
        }
        f.touches.push_back(t);
      } else if (kind == "m") {
        f.mouseChanged = true;
        f.mousePosition = Vector2{p.real("x"), p.real("y")};
        f.mouseHeld = p.buttons("held");
        f.mouseDown = p.buttons("down");
        f.mouseUp = p.buttons("up");
      } else if (kind == "w") {
        f.scroll = {p.real("dx"), p.real("dy")};
      } else if (kind == "k+" || kind == "k-") {
        (kind == "k+" ? f.keysDown : f.keysUp).push_back(p.whole<int>("key"));
      } else if (kind == "focus" || kind == "pause") {
        const int on = p.whole<int>(kind.c_str());
        (kind == "focus" ? f.focus : f.pause) = on != 0;
      } else if (kind == "quit") {
        f.quit = true;
      } else if (kind == "sum") {
        const std::string w = p.word("digest");
        std::uint64_t v = 0;
        auto [q, ec] = std::from_chars(w.data(), w.data() + w.size(), v, 16);
        if (ec != std::errc() || q != w.data() + w.size()) p.fail("\"" + w + "\" is not a hexadecimal digest");
        f.checksum = v;
      } else {
        p.fail("unknown entry \"" + kind + "\" (t, m, w, k+, k-, focus, pause, quit, sum)");
      }
      // Leftover words are an error, so a mistyped entry is reported instead of being half read.
      if (!p.done()) p.fail("more than an entry holds: \"" + p.peek() + "\"");
    }
    rec.events.push_back(std::move(f));
  }
  if (!header) throw RecordingError(name + ": not a recording (no \"lwrec 1\")");
  // A missing or too small frame count is raised to the last event: with "frames 10" and an event
  // at 25 the run has 25 frames, so Finished does not turn true before that event.
  if (rec.frames < lastFrame) rec.frames = lastFrame;
  return rec;
}

InputRecording InputRecording::Load(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RecordingError(file + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file);
}

void InputRecording::Save(const std::string& file) const {
  // The text goes to a side file first and takes the real name only once it is complete, so a
  // failed write leaves an earlier recording as it was. The inner block closes the stream before
  // the rename.
  const std::string tmp = file + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << ToText();
    // Flushing here brings out errors of buffered writes, such as a full disk, while they can
    // still stop the rename.
    if (!out.flush()) throw RecordingError(file + ": cannot be written");
  }
  if (std::rename(tmp.c_str(), file.c_str()) != 0) throw RecordingError(file + ": cannot be written");
}

std::uint64_t WorldChecksum(World& world) {
  // This start value and the multiplier below shape each digest; changing either makes recordings
  // with stored sums report a divergence.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  std::vector<Transform*> open;
  // The list is used as a stack, so the last root is walked first; that order is as repeatable as
  // the roots' own.
  for (Stagebit* root : world.Roots())
    if (root) open.push_back(root->GetTransform());
  // Depth first, children in their order: the same world gives the same walk.
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    Stagebit* go = t->GetStagebit();
    // Skipping here also leaves out everything below the object, as its children are never pushed.
    if (!go->ActiveInHierarchy()) continue;
    mix(go->Name().data(), go->Name().size());
    const Vector3 p = t->Position();
    // Millimetre steps: the digest ignores the last bits a different build might round otherwise.
    const std::int64_t q[3] = {std::int64_t(p.x * 1000), std::int64_t(p.y * 1000), std::int64_t(p.z * 1000)};
    // The conversion cuts toward zero, so x = 1.2345 enters the digest as 1234.
    mix(q, sizeof q);
    // Pushed from last to first so that child 0 is popped first.
    for (int i = t->ChildCount() - 1; i >= 0; --i) open.push_back(t->GetChild(i));
  }
  return h;
}

// Seed, screen and touch support are read once, here. The scene is not filled in; it stays empty
// unless set through Recording().
InputRecorder::InputRecorder(App& app, int checksumEvery) : app_(app), checksumEvery_(checksumEvery) {
  rec_.seed = app.GetRandom().SeedValue();
  rec_.width = app.GetPlatform().Device().screenWidth;
  rec_.height = app.GetPlatform().Device().screenHeight;
  rec_.touch = app.GetPlatform().Device().touchSupported;
}

// Leaves the time step as measured and only remembers it for FrameInput of the same frame.
float InputRecorder::FrameDelta(std::int64_t, float measured) {
  delta_ = measured;
  return measured;
}

void InputRecorder::FrameInput(std::int64_t frame, InputState& input, AppNotifications& notes) {
  RecordedFrame f;
  f.frame = frame;
  // Stored only when it differs from the recording's default, which keeps steady runs short.
  if (delta_ != rec_.delta) f.delta = delta_;
  f.touches = input.touches;
  // A click pressed and released within one frame may leave position and held buttons unchanged,
  // so the edges are tested on their own.
  const bool edges = input.mouseDown != std::array<bool, 3>{} || input.mouseUp != std::array<bool, 3>{};
  if (edges || input.mouseHeld != held_ || !(input.mousePosition == mouse_)) {
    f.mouseChanged = true;
    f.mousePosition = input.mousePosition;
    f.mouseHeld = input.mouseHeld;
    f.mouseDown = input.mouseDown;
    f.mouseUp = input.mouseUp;
    // Updated only when the mouse is recorded, so the comparison is against what a replay would
    // hold at this point.
    mouse_ = input.mousePosition;
    held_ = input.mouseHeld;
  }
  f.scroll = input.mouseScrollDelta;
  f.keysDown.assign(input.keysDown.begin(), input.keysDown.end());
  f.keysUp.assign(input.keysUp.begin(), input.keysUp.end());
  // The sets have no fixed order; sorting makes the same keys give the same text.
  std::sort(f.keysDown.begin(), f.keysDown.end());
  std::sort(f.keysUp.begin(), f.keysUp.end());
  f.focus = notes.focus;
  f.pause = notes.pause;
  f.quit = notes.quit;
  // With checksumEvery 60, frames 60, 120 and so on get a digest; 0 turns digests off and also
  // avoids dividing by zero.
  if (checksumEvery_ > 0 && frame % checksumEvery_ == 0) f.checksum = WorldChecksum(app_.GetWorld());
  // Counted for empty frames too, so a quiet end of the run keeps its length.
  rec_.frames = frame;
  if (!f.Empty()) rec_.events.push_back(std::move(f));
}

// Keeps a reference, not a copy: the recording must outlive the replayer and its events must stay
// in place.
InputReplayer::InputReplayer(App& app, const InputRecording& recording) : app_(app), rec_(recording) {}

// Moves next_ past earlier events and never back, so frames have to be asked for in rising order.
// FrameInput relies on next_ as it is left here.
float InputReplayer::FrameDelta(std::int64_t frame, float) {
  while (next_ < rec_.events.size() && rec_.events[next_].frame < frame) ++next_;
  if (next_ < rec_.events.size() && rec_.events[next_].frame == frame && rec_.events[next_].delta) return *rec_.events[next_].delta;
  return rec_.delta;
}

void InputReplayer::FrameInput(std::int64_t frame, InputState& input, AppNotifications& notes) {
  // The recording is the whole input: what the platform polled is replaced.
  const RecordedFrame* f = next_ < rec_.events.size() && rec_.events[next_].frame == frame ? &rec_.events[next_] : nullptr;
  const float dt = app_.GetClock().unscaledDeltaTime;
  input.touches.clear();
  if (f) {
    for (Touch t : f->touches) {
      t.deltaTime = dt;
      t.deltaPosition = {};
      // A finger last at (100, 200) and now at (110, 195) gets the delta (10, -5). Began keeps
      // zero, as its id may have belonged to an earlier finger.
      if (t.phase != TouchPhase::Began)
        for (const Touch& before : last_)
          if (before.fingerId == t.fingerId) t.deltaPosition = {t.position.x - before.position.x, t.position.y - before.position.y};
      input.touches.push_back(t);
    }
  }
  // Replaced even when empty, so deltas reach back exactly one frame.
  last_ = input.touches;
  if (f && f->mouseChanged && f->mousePosition) {
    mouse_ = *f->mousePosition;
    held_ = f->mouseHeld;
    input.mouseDown = f->mouseDown;
    input.mouseUp = f->mouseUp;
  } else {
    // Without a mouse entry the position and held buttons carry on from the last one, while
    // presses and releases last a single frame.
    input.mouseDown = {};
    input.mouseUp = {};
  }
  input.mousePosition = mouse_;
  input.mouseHeld = held_;
  input.mouseScrollDelta = f ? f->scroll : Vector2{};
  // keysHeld is not cleared: a key stays held from its "k+" until its "k-".
  input.keysDown.clear();
  input.keysUp.clear();
  if (f) {
    for (int k : f->keysDown) {
      input.keysDown.insert(k);
      input.keysHeld.insert(k);
    }
    // Releases come after presses, so a key tapped within one frame is in both edge sets and ends
    // up not held.
    for (int k : f->keysUp) {
      input.keysUp.insert(k);
      input.keysHeld.erase(k);
    }
  }
  notes = {};
  if (f) {
    notes.focus = f->focus;
    notes.pause = f->pause;
    notes.quit = f->quit;
    // Only the first mismatch is kept; after it no more digests are computed.
    if (f->checksum && divergence_.empty()) {
      const std::uint64_t now = WorldChecksum(app_.GetWorld());
      if (now != *f->checksum) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "the replay went another way than its recording at frame %lld (digest %016" PRIx64
                                       ", recorded %016" PRIx64 ")",
                      static_cast<long long>(frame), now, *f->checksum);
        divergence_ = buf;
      }
    }
  }
}

}  // namespace Vanto
