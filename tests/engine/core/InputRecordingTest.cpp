// A run's input as text: written by the recorder, read back as it was, and a replay that feeds a
// fresh app the same frames sees the same input and reaches the same world.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/App.h"
#include "engine/core/InputRecording.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/platform/null/NullPlatform.h"

namespace {

using Vanto::InputRecording;
using Vanto::RecordingError;

TEST(InputRecording, TextReadsBackAsWritten) {
  InputRecording rec;
  // The largest 64-bit seed, which would be lost on the way through a signed integer or a double.
  rec.seed = 18446744073709551615ull;
  rec.width = 1080;
  rec.height = 2340;
  rec.touch = true;
  rec.scene = "Level0";
  // The run is nine frames long but only frame 3 gets an entry, so the length has to be kept apart
  // from the entries.
  rec.frames = 9;
  Vanto::RecordedFrame f;
  f.frame = 3;
  f.delta = 0.1f / 3.0f;  // not a short decimal: must come back bit for bit
  Vanto::Touch t;
  t.fingerId = 1;
  t.phase = Vanto::TouchPhase::Moved;
  t.position = {81.0000153f, 1.0f / 3.0f};
  t.tapCount = 2;
  f.touches = {t};
  f.mouseChanged = true;
  f.mousePosition = Vanto::Vector2{3, 4};
  f.mouseHeld = {true, false, true};
  f.mouseDown = {false, false, true};
  f.keysDown = {1, 5};
  f.keysUp = {2};
  f.focus = false;
  f.pause = true;
  f.quit = true;
  f.checksum = 0xfeedfacecafebeefull;
  rec.events = {f};

  const std::string text = rec.ToText();
  const InputRecording back = InputRecording::Parse(text, "r.rec");
  // Equal texts are not enough to show that no digits were lost: 1/3 written as 0.333 would read
  // back and be written as 0.333 again. So the delta and a touch position are also compared below
  // as exact floats.
  EXPECT_EQ(back.ToText(), text);
  ASSERT_EQ(back.events.size(), 1u);
  EXPECT_EQ(*back.events[0].delta, *f.delta);
  EXPECT_EQ(back.events[0].touches[0].position.y, t.position.y);
  EXPECT_EQ(back.seed, rec.seed);
}

TEST(InputRecording, MistakesAreToldWithTheirLine) {
  const std::string head = "lwrec 1\n";
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"seed 1\n", "r.rec:1: a recording starts with \"lwrec 1\""},
      {head + "5 | t 0 X 1 2\n", "r.rec:2: \"X\" is not a touch phase"},
      {head + "5 | t 0 B 1\n", "r.rec:2: missing y"},
      {head + "5 | t 0 B 1 2 3\n", "r.rec:2: a touch may end with \"taps N\""},
      {head + "5\n4 | quit\n", "r.rec:3: frame 4 comes after frame 5"},
      {head + "5 | m 1 2 12 000 000\n", "r.rec:2: \"12\" is not three 0/1 buttons"},
      {head + "5 | jump\n", "r.rec:2: unknown entry \"jump\""},
      {head + "screen 0 10\n", "r.rec:2: the screen size is out of range"},
      {head + "dt 5\n", "r.rec:2: the frame time is out of range"},
      {"", "r.rec: not a recording"},
  };
  for (const Case& c : cases) {
    try {
      InputRecording::Parse(c.text, "r.rec");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const RecordingError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A dot that follows the first finger, as a stand-in for a game that reacts to input.
std::int64_t Drive(Vanto::App& app, Vanto::NullPlatform* p) {
  Vanto::Stagebit::Create("Dot");
  for (int i = 0; i < 40; ++i) {
    // Input is queued before the step that is to see it. The finger goes down at (10, 10), moves
    // from (16, 22) at i = 6 to (24, 38) at i = 14 and lifts at i = 15; Space follows at i = 20.
    if (p && i == 5) p->TouchDown(0, {10, 10});
    if (p && i > 5 && i < 15) p->TouchMove(0, {10.f + float(i), 10.f + 2.f * float(i)});
    if (p && i == 15) p->TouchUp(0);
    if (p && i == 20) p->KeyDown(Vanto::KeyCode::Space);
    app.Step();
    // The dot moves after the step, from the input that step saw. The replay below has to do this
    // at the same point, or its world would differ from the recorded one.
    if (!app.GetInput().touches.empty()) {
      const Vanto::Vector2 at = app.GetInput().touches[0].position;
      Vanto::Stagebit::Find("Dot")->GetTransform()->Position({at.x, at.y, 0});
    }
  }
  return app.GetClock().frameCount;
}

TEST(InputRecording, AReplayGivesTheSameInputAndWorldAndToldWhereItDiffers) {
  InputRecording rec;
  {
    Vanto::NullPlatform::Options po;
    po.device.touchSupported = true;
    auto platform = std::make_unique<Vanto::NullPlatform>(po);
    // Taken before the platform is moved into the options. The app owns the platform from then on,
    // so this pointer is good only while the app lives.
    Vanto::NullPlatform* p = platform.get();
    Vanto::AppOptions ao;
    ao.platform = std::move(platform);
    ao.randomSeed = 77;
    Vanto::App app(std::move(ao));
    Vanto::InputRecorder recorder(app, 10);
    app.SetFrameHook(&recorder);
    Drive(app, p);
    // Copied out before the block ends, as the recorder and its app are gone when the replay
    // builds its own app.
    rec = recorder.Recording();
  }
  EXPECT_EQ(rec.seed, 77u);
  EXPECT_TRUE(rec.touch);
  EXPECT_EQ(rec.frames, 40);

  // The fresh app gets the recorded seed and no platform with scripted touches, so whatever input
  // it sees comes from the replayer.
  auto replay = [](const InputRecording& r) {
    Vanto::AppOptions ao;
    ao.randomSeed = r.seed;
    Vanto::App app(std::move(ao));
    Vanto::InputReplayer replayer(app, r);
    app.SetFrameHook(&replayer);
    bool spaceSeen = false;
    Vanto::Stagebit::Create("Dot");
    for (int i = 0; i < 40; ++i) {
      app.Step();
      // Gathered over all steps, because Space was pressed in just one of the forty.
      spaceSeen |= app.GetInput().keysDown.count(int(Vanto::KeyCode::Space)) > 0;
      if (!app.GetInput().touches.empty()) {
        const Vanto::Vector2 at = app.GetInput().touches[0].position;
        Vanto::Stagebit::Find("Dot")->GetTransform()->Position({at.x, at.y, 0});
      }
    }
    EXPECT_TRUE(spaceSeen);
    return replayer.Divergence();
  };
  EXPECT_EQ(replay(rec), "");

  // The finger's moves taken out: the dot stays where it was pressed, and the next digest says so.
  InputRecording edited = InputRecording::Parse(rec.ToText(), "r.rec");
  // Only the touches are emptied; the entries stay, along with their checksums. The first move was
  // made at i = 6, early enough for the digest at frame 10 to show the difference.
  for (auto& f : edited.events)
    if (!f.touches.empty() && f.touches[0].phase == Vanto::TouchPhase::Moved) f.touches.clear();
  EXPECT_NE(replay(edited).find("went another way than its recording at frame 10"), std::string::npos);
}

}  // namespace
