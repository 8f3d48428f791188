/*
 * Turns script text into a flat list of steps and refuses bad input with a SolutionError that
 * names the script and, for a bad line, its number. Text is cut into lines, whatever follows a #
 * is dropped, and the first word left picks the command. An include is replaced by the steps of
 * its file, so the player has no such step to handle, and each step keeps the file and line it was
 * written on. Parse and Load also demand a closing win check; ParseSteps and LoadSteps do not,
 * which lets an included file be a fragment.
 */
#include "game/play/SolutionScript.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace Game {

namespace {

using Kind = SolutionStep::Kind;

// Splits on whitespace, so a target cannot contain a space, and a carriage return at the end of a
// line drops away.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The whole word has to be used up, so "1.5s" is refused, and from_chars takes no leading plus
// sign.
bool number(std::string_view s, float& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

bool integer(std::string_view s, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// Splits at the first comma: "12,-3" gives x 12 and y -3, while "1,2,3" fails because "2,3" is not
// one number.
bool pair(std::string_view s, Vanto::Vector2& out) {
  const auto comma = s.find(',');
  return comma != std::string_view::npos && number(s.substr(0, comma), out.x) && number(s.substr(comma + 1), out.y);
}

class Reader {
public:
  Reader(const std::string& name, int line) : where_(name + ":" + std::to_string(line) + ": ") {}
  [[noreturn]] void fail(const std::string& why) const { throw SolutionError(where_ + why); }

  SolutionTarget target(const std::string& w) const {
    SolutionTarget t;
    t.text = w;
    if (w.starts_with("@")) {
      if (!pair(std::string_view(w).substr(1), t.at)) fail("\"" + w + "\" is not a screen point \"@x,y\"");
      return t;
    }
    // The first plus sign ends the path, so "Room/Door+0,1.5" is the object "Room/Door" with the
    // offset (0, 1.5), and an object name cannot contain a plus.
    const auto plus = w.find('+');
    t.path = w.substr(0, plus);
    // An empty path has to be refused here, because ScreenOf would take it for a fixed screen
    // point.
    if (t.path.empty()) fail("\"" + w + "\" names no object");
    if (plus != std::string::npos && !pair(std::string_view(w).substr(plus + 1), t.offset))
      fail("\"" + w + "\" has an offset that is not \"+dx,dy\"");
    return t;
  }
  float seconds(const std::string& w) const {
    float s = 0;
    if (!number(w, s) || s < 0 || s > 600) fail("\"" + w + "\" is not a time in seconds (0 to 600)");
    return s;
  }
  int item(const std::string& w) const {
    int id = 0;
    if (!integer(w, id) || id <= 0) fail("\"" + w + "\" is not an item id");
    return id;
  }

private:
  std::string where_;
};

SolutionStep parseLine(const std::vector<std::string>& w, const Reader& r) {
  SolutionStep s;
  const std::string& verb = w[0];
  // The limits count the command word too, so a command with one argument wants 2.
  auto want = [&](std::size_t lo, std::size_t hi, const char* usage) {
    if (w.size() < lo || w.size() > hi) r.fail(std::string("usage: ") + usage);
  };
  if (verb == "tap") {
    want(2, 2, "tap TARGET");
    s.kind = Kind::Tap;
    s.a = r.target(w[1]);
  } else if (verb == "hold") {
    want(3, 3, "hold TARGET SECONDS");
    s.kind = Kind::Hold;
    s.a = r.target(w[1]);
    s.seconds = r.seconds(w[2]);
  } else if (verb == "drag") {
    want(3, 4, "drag TARGET TARGET [SECONDS]");
    s.kind = Kind::Drag;
    s.a = r.target(w[1]);
    s.b = r.target(w[2]);
    s.seconds = w.size() == 4 ? r.seconds(w[3]) : 0.3f;
  } else if (verb == "use") {
    want(3, 3, "use ITEMID TARGET");
    s.kind = Kind::Use;
    s.item = r.item(w[1]);
    s.b = r.target(w[2]);
  } else if (verb == "confirm") {
    want(1, 1, "confirm");
    s.kind = Kind::Confirm;
  } else if (verb == "wait") {
    want(2, 2, "wait SECONDS");
    s.kind = Kind::Wait;
    s.seconds = r.seconds(w[1]);
  } else if (verb == "retry") {
    want(1, 1, "retry");
    s.kind = Kind::Retry;
  } else if (verb == "level") {
    want(2, 2, "level LEVELID");
    s.kind = Kind::Level;
    s.object = w[1];
  } else if (verb == "home" || verb == "next") {
    want(1, 1, verb == "home" ? "home" : "next");
    s.kind = verb == "home" ? Kind::Home : Kind::Next;
  } else if (verb == "expect") {
    if (w.size() < 2) r.fail("usage: expect state|active|gone|bag|win|lose ...");
    const std::string& what = w[1];
    if (what == "state") {
      want(4, 4, "expect state OBJECT[:MACHINE] STATE");
      s.kind = Kind::ExpectState;
      // "Door:Lock" means the machine "Lock" on "Door"; without a colon the machine has the
      // object's name, so "Door" means "Door" on "Door".
      const auto colon = w[2].find(':');
      s.object = w[2].substr(0, colon);
      s.machine = colon == std::string::npos ? s.object : w[2].substr(colon + 1);
      s.state = w[3];
    } else if (what == "active" || what == "gone") {
      want(3, 3, "expect active|gone OBJECT");
      s.kind = what == "active" ? Kind::ExpectActive : Kind::ExpectGone;
      s.object = w[2];
    } else if (what == "bag") {
      // There is no word limit here: "expect bag" with no ids is valid and checks for an empty
      // bag.
      s.kind = Kind::ExpectBag;
      for (std::size_t i = 2; i < w.size(); ++i) s.items.push_back(r.item(w[i]));
    } else if (what == "scene") {
      want(3, 3, "expect scene NAME");
      s.kind = Kind::ExpectScene;
      s.object = w[2];
    } else if (what == "win" || what == "lose") {
      want(2, 2, "expect win|lose");
      s.kind = what == "win" ? Kind::ExpectWin : Kind::ExpectLose;
    } else {
      r.fail("unknown check \"" + what + "\" (state, active, gone, bag, scene, win, lose)");
    }
  } else {
    r.fail("unknown command \"" + verb + "\" (tap, hold, drag, use, confirm, wait, expect, retry, level, home, next, include)");
  }
  return s;
}

}  // namespace

namespace {

// Looks at the last step after includes are expanded, so a win check that ends an included file
// will do. A script without steps is refused.
SolutionScript endsWithWin(SolutionScript script) {
  if (script.steps.empty() || script.steps.back().kind != SolutionStep::Kind::ExpectWin)
    throw SolutionError(script.name + ": a solution ends with \"expect win\"");
  return script;
}

}  // namespace

SolutionScript SolutionScript::Parse(std::string_view text, std::string name) { return endsWithWin(ParseSteps(text, std::move(name))); }

SolutionScript SolutionScript::ParseSteps(std::string_view text, std::string name, const std::string& dir) {
  static thread_local int depth = 0;  // includes that include themselves end here
  SolutionScript script;
  script.name = std::move(name);
  int line = 0;
  std::size_t start = 0;
  // With <= a position just past the last newline is read as one more empty line; start then moves
  // beyond the size and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    ++line;
    const std::string_view content = raw.substr(0, raw.find('#'));
    const auto w = words(content);
    if (w.empty()) continue;
    const Reader r(script.name, line);
    if (w[0] == "include") {
      if (w.size() != 2) r.fail("usage: include FILE");
      // The outer script is at depth 0, so the depth reaches 8 at most, and an include found there
      // is refused.
      if (depth >= 8) r.fail("includes nest deeper than 8 (does a script include itself?)");
      // The name is relative to the including file's folder: "b.txt" included from "levels/a.txt"
      // is "levels/b.txt".
      const std::string file = dir.empty() ? w[1] : dir + "/" + w[1];
      ++depth;
      try {
        SolutionScript inner = LoadSteps(file);
        --depth;
        for (auto& st : inner.steps) script.steps.push_back(std::move(st));
      } catch (...) {
        // The counter outlives this call, so it has to be put back on failure too, or later parses
        // on this thread would start too deep.
        --depth;
        throw;
      }
      continue;
    }
    SolutionStep step = parseLine(w, r);
    step.file = script.name;
    step.line = line;
    std::string shown;
    // The text is joined again from the words, so messages show single spaces and no trailing
    // comment.
    for (const auto& x : w) shown += (shown.empty() ? "" : " ") + x;
    step.text = shown;
    script.steps.push_back(std::move(step));
  }
  return script;
}

namespace {

std::string readScript(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SolutionError(file + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A name without a slash gives an empty folder, which makes ParseSteps use included names as they
// stand.
std::string folderOf(const std::string& file) {
  const auto slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

}  // namespace

SolutionScript SolutionScript::Load(const std::string& file) { return endsWithWin(LoadSteps(file)); }

// The file's own name doubles as the script name, so messages and the steps' file fields carry the
// path it was opened with.
SolutionScript SolutionScript::LoadSteps(const std::string& file) { return ParseSteps(readScript(file), file, folderOf(file)); }

}  // namespace Game
