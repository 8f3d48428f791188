// Routines: waits in game time under a time scale, nested routines, and stopping with the
// object.
#include <gtest/gtest.h>

#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

// Holds the test routines. Outer awaits Inner, and each logs the frame it has reached, so marks
// shows both the order and the timing of resumption.
struct Host : Component {
  std::vector<std::int64_t> marks;  // frame numbers at which the routine passed a point
  // The body first runs inside StartRoutine, up to its first wait. A started Wait therefore leaves
  // one mark before any frame is stepped, and a refused one leaves none.
  Routine Wait(float seconds) {
    marks.push_back(Time::FrameCount());
    co_await WaitSeconds{seconds};
    marks.push_back(Time::FrameCount());
  }
  Routine Inner() {
    co_await WaitFrame{};
    marks.push_back(Time::FrameCount());
  }
  Routine Outer() {
    co_await Inner();
    // The minus sign tells Outer's mark from Inner's: 2 followed by -2 means both ran in frame 2.
    marks.push_back(-Time::FrameCount());  // resumed in the same frame the inner one ended
    co_await WaitFrame{};
    throw ArgumentError("routine failed");
  }
};

}  // namespace

TEST(Routines, WaitSecondsCountsGameTimeUnderTheTimeScale) {
  struct Case {
    float scale;
    float seconds;
    std::int64_t framesWaited;  // at 60 frames per second
  };
  // A frame adds scale / 60 s of game time, so 0.5 s at scale 0.5 takes 0.5 / (0.5 / 60) = 60
  // frames. A wait of zero seconds still yields for one frame.
  const Case cases[] = {{1.0f, 0.5f, 30}, {0.5f, 0.5f, 60}, {2.0f, 0.5f, 15}, {1.0f, 0.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.seconds << " s");
    VantoTest::TestApp t;
    t.Step();  // frame 1
    Time::TimeScale(c.scale);
    auto* h = Stagebit::Create("H")->AddComponent<Host>();
    h->StartRoutine(h->Wait(c.seconds));
    // Must exceed the longest wait in the table, 60 frames, or the second mark would be absent.
    t.Step(70);
    ASSERT_EQ(h->marks.size(), 2u);
    EXPECT_EQ(h->marks[1] - h->marks[0], c.framesWaited);
  }
}

TEST(Routines, AwaitingAnInnerRoutineResumesWhenItEndsAndErrorsAreLogged) {
  VantoTest::TestApp t;
  auto* h = Stagebit::Create("H")->AddComponent<Host>();
  t.Step();  // frame 1
  h->StartRoutine(h->Outer());
  // Frame 2 ends Inner and resumes Outer, and frame 3 throws. The count of zero below shows that a
  // failed routine is also removed.
  t.Step(3);
  EXPECT_EQ(h->marks, (std::vector<std::int64_t>{2, -2}));
  EXPECT_TRUE(Debug::Contains("Routine on 'H': routine failed", LogLevel::Error));
  EXPECT_EQ(t.app().GetWorld().RoutineCount(), 0u);
}

TEST(Routines, StopWithTheirObjectAndCannotStartOnAnInactiveOne) {
  VantoTest::TestApp t;
  Stagebit* s = Stagebit::Create("H");
  auto* h = s->AddComponent<Host>();
  h->StartRoutine(h->Wait(10));
  s->SetActive(false);
  s->SetActive(true);
  // The 10 s wait would end after 600 frames, so 700 would reveal a routine that had come back to
  // life with its object.
  t.Step(700);
  EXPECT_EQ(h->marks.size(), 1u) << "deactivation stopped it for good";

  s->SetActive(false);
  EXPECT_FALSE(h->StartRoutine(h->Wait(1)));
  EXPECT_TRUE(Debug::Contains("the object is inactive", LogLevel::Error));

  s->SetActive(true);
  RoutineHandle r = h->StartRoutine(h->Wait(0.1f));
  h->StopRoutine(r);
  t.Step(20);
  // One mark comes from the first Wait and one from this one. The refused Wait(1) never ran, and
  // the stopped one did not reach its second mark, due after about 6 frames.
  EXPECT_EQ(h->marks.size(), 2u);
  Object::Destroy(s);
  h = nullptr;
  t.Step();
  EXPECT_EQ(t.app().GetWorld().RoutineCount(), 0u);
}
