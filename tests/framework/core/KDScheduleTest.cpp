/*
 * KDSchedule is driven by hand, one Tick per frame, to check when registrations run, in what order
 * and when they disappear. A registration is looked up by handler and target together, so a test
 * can build an equal handler anew whenever it needs one. Removal only marks a registration; the
 * end of the pass deletes it, and adding it again before that revives it. Probe logs calls,
 * arguments and times, while the small callback structs change the scheduler from inside a pass to
 * test the walk itself.
 */
#include "framework/core/KDSchedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Debug.h"

using namespace Kordo;

namespace {

// Records every call as (name, argument) and the scheduler time when it happened.
struct Probe {
  // Declared because the constructor below suppresses the implicit one, which plain probes and the
  // vector of 200 need.
  Probe() = default;
  Probe(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  std::vector<std::string>* log = nullptr;
  std::string name;
  std::vector<float> args;
  std::vector<double> at;
  // Null means that no times are recorded; otherwise it points at the time of a Clocked, read at
  // the moment of the call.
  const double* clock = nullptr;
  void hit(float dt) {
    args.push_back(dt);
    if (clock) at.push_back(*clock);
    if (log) log->push_back(name);
  }
  void other(float) {
    if (log) log->push_back(name + ".other");
  }
  // The handler refers to this object by address, so a probe has to stay in place while it is
  // registered.
  KDLoopHandler H() { return KDLoopHandler::From<&Probe::hit>(this); }
  KDLoopHandler Other() { return KDLoopHandler::From<&Probe::other>(this); }
};

struct Clocked {
  KDSchedule schedule;
  double time = 0;
  void Run(float dt, int frames) {
    for (int i = 0; i < frames; ++i) {
      // Time moves before the pass, so a callback in the first frame of 0.25 records 0.25 and not
      // 0.
      time += dt;
      schedule.Tick(dt);
    }
  }
};

}  // namespace

TEST(KDSchedule, LowerPrioritiesRunFirstAndTimersReceiveZero) {
  KDSchedule s;
  std::vector<std::string> log;
  Probe render{&log, "render"}, timer{&log, "timer"}, entry{&log, "entry"}, early{&log, "early"};
  // Added in the exact reverse of the expected order, so the log can only come from the
  // priorities, not from the order of arrival.
  s.AddScheduleRender(render.H(), &render);
  s.AddScheduleTimer(timer.H(), &timer, 0.0f);
  s.AddScheduleEntry(entry.H(), &entry);
  s.AddScheduleEntry(early.H(), &early, 10, false);
  s.Tick(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"early", "entry", "timer", "render"}));
  EXPECT_FLOAT_EQ(entry.args.at(0), 0.1f);
  EXPECT_FLOAT_EQ(render.args.at(0), 0.1f);
  EXPECT_FLOAT_EQ(timer.args.at(0), 0.0f) << "a timer's handler always gets 0";
  EXPECT_EQ(s.Find(render.H(), &render)->priority(), KDScheduleRender::RENDER_PRIORITY);
  EXPECT_EQ(s.Find(timer.H(), &timer)->priority(), 1000);
}

TEST(KDSchedule, TimerFiresAtTheGatheredTimesOfItsSettings) {
  struct Row {
    const char* what;
    float delay, interval;
    // Counts the delayed firing as well: 2 gives 1.0 and 2.25 below. Both 0 and -1 mean no limit.
    int repeat;
    std::vector<double> fires;
    bool removed;
  };
  // With delay 1 and interval 2 the second firing comes at 2.25, which is 1.25 after the first,
  // and the following ones are a full 2 apart. Without a delay the first firing waits one
  // interval, or one pass when the interval is 0.
  const Row rows[] = {
      {"delay then forever", 1.0f, 2.0f, 0, {1.0, 2.25, 4.25, 6.25}, false},
      {"delay with two firings", 1.0f, 2.0f, 2, {1.0, 2.25}, true},
      {"no delay, three firings", 0.0f, 2.0f, 3, {2.0, 4.0, 6.0}, true},
      {"no delay, forever", 0.0f, 1.5f, -1, {1.5, 3.0, 4.5, 6.0}, false},
      {"interval 0 fires every pass", 0.0f, 0.0f, 3, {0.25, 0.5, 0.75}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Clocked c;
    Probe p;
    p.clock = &c.time;
    c.schedule.AddScheduleTimer(p.H(), &p, r.interval, r.delay, r.repeat, 1000, false);
    // A step of 0.25 is exact in binary, so the sum does not drift and a due time is met in the
    // intended pass.
    c.Run(0.25f, 28);  // 7 seconds
    ASSERT_EQ(p.at.size(), r.fires.size());
    for (std::size_t i = 0; i < p.at.size(); ++i) EXPECT_NEAR(p.at[i], r.fires[i], 1e-6) << "firing " << i;
    EXPECT_EQ(c.schedule.Find(p.H(), &p) == nullptr, r.removed);
  }
}

TEST(KDSchedule, CountedTimerIsGoneAtTheEndOfThePassOfItsLastFiring) {
  KDSchedule s;
  Probe p;
  s.AddScheduleTimer(p.H(), &p, 1.0f, 0.0f, 1, 1000, false);
  // Only half of the interval has gathered, so the timer has neither fired nor gone.
  s.Tick(0.5f);
  ASSERT_NE(s.Find(p.H(), &p), nullptr);
  s.Tick(0.5f);
  EXPECT_EQ(p.args.size(), 1u);
  EXPECT_EQ(s.Find(p.H(), &p), nullptr);
  EXPECT_EQ(s.Count(), 0u);
}

TEST(KDSchedule, ReAddingBeforeThePassRevivesTheOneRegistration) {
  // Per-frame and render entries keep their old priority and take the new paused flag.
  struct Row {
    const char* what;
    bool render;
  };
  for (const Row r : {Row{"per-frame", false}, Row{"render", true}}) {
    SCOPED_TRACE(r.what);
    KDSchedule s;
    Probe p;
    if (r.render) s.AddScheduleRender(p.H(), &p, false);
    else s.AddScheduleEntry(p.H(), &p, 42, false);
    const KDBasicSchedule* before = s.Find(p.H(), &p);
    // The values are copied out now, because the pointer would be useless after a pass that
    // deleted the registration.
    const int id = before->ID();
    const int priority = before->priority();
    s.RemoveSchedule(p.H(), &p);
    // A handler built anew for the same object and method finds the registration.
    s.AddScheduleEntry(KDLoopHandler::From<&Probe::hit>(&p), &p, 7, true);
    s.Tick(0.1f);
    const KDBasicSchedule* after = s.Find(p.H(), &p);
    ASSERT_NE(after, nullptr) << "the revived registration survives the pass";
    EXPECT_EQ(after->ID(), id);
    EXPECT_EQ(after->priority(), priority);
    EXPECT_TRUE(after->pasued());
    EXPECT_TRUE(p.args.empty());
    EXPECT_EQ(s.Count(), 1u);
  }
}

TEST(KDSchedule, RevivedTimerRestartsItsCountersWithTheNewSettings) {
  Clocked c;
  Probe p;
  p.clock = &c.time;
  c.schedule.AddScheduleTimer(p.H(), &p, 1.0f, 0.0f, 2, 1000, false);
  c.Run(0.25f, 6);  // fired once at 1.0, 0.5 gathered
  c.schedule.RemoveSchedule(p.H(), &p);
  c.schedule.AddScheduleTimer(p.H(), &p, 1.0f, 0.0f, 2, 1000, false);
  // Runs from 1.5 to 4.5. Had the 0.5 gathered earlier survived the removal, the next firing would
  // come at 2.0; had the old count survived, only one more would follow instead of two.
  c.Run(0.25f, 12);
  ASSERT_EQ(p.at.size(), 3u);
  EXPECT_NEAR(p.at[1], 2.5, 1e-6) << "counting restarts from the revival at 1.5";
  EXPECT_NEAR(p.at[2], 3.5, 1e-6);
  EXPECT_EQ(c.schedule.Find(p.H(), &p), nullptr);
}

TEST(KDSchedule, TimerPriorityChangeOnRevivalResorts) {
  KDSchedule s;
  std::vector<std::string> log;
  Probe a{&log, "a"}, t{&log, "t"};
  s.AddScheduleEntry(a.H(), &a, 500, false);
  s.AddScheduleTimer(t.H(), &t, 0.0f);
  // In this pass t still has the default 1000 and sorts behind a at 500, so only a new sort can
  // bring it to the front once its priority is 100.
  s.Tick(0.1f);
  s.AddScheduleTimer(t.H(), &t, 0.0f, 0.0f, -1, 100, false);  // live timer, new priority
  log.clear();
  s.Tick(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"t", "a"}));
}

namespace {
// Removes its own registration while the walk stands on it, then tries both ways of changing the
// marked entry.
struct SelfRemover {
  KDSchedule* s = nullptr;
  int calls = 0;
  void tick(float) {
    ++calls;
    // Built again from the same object and method, this compares equal to the handler the test
    // registered, so the callback need not be given a copy.
    KDLoopHandler me = KDLoopHandler::From<&SelfRemover::tick>(this);
    s->RemoveSchedule(me, this);
    s->PauseShcedule(me, this);   // refused: marked
    s->ResumeShcedule(me, this);  // refused too, and no way back to life but a new add
  }
};
}  // namespace

TEST(KDSchedule, CallbackThatRemovesItselfIsNotCalledAgain) {
  KDSchedule s;
  SelfRemover r{&s};
  KDLoopHandler h = KDLoopHandler::From<&SelfRemover::tick>(&r);
  s.AddScheduleEntry(h, &r);
  s.Tick(0.1f);
  EXPECT_EQ(s.Find(h, &r), nullptr) << "gone at the end of the same pass";
  s.Tick(0.1f);
  EXPECT_EQ(r.calls, 1);
}

TEST(KDSchedule, MarkedRegistrationCannotBePausedOrResumed) {
  KDSchedule s;
  Probe p, q;
  s.AddScheduleEntry(p.H(), &p, false);
  s.AddScheduleEntry(q.H(), &q, true);
  s.RemoveSchedule(p.H(), &p);
  s.RemoveSchedule(q.H(), &q);
  s.PauseShcedule(p.H(), &p);
  s.ResumeShcedule(q.H(), &q);
  // Find still returns a marked registration until the end of the pass, which is what lets the
  // unchanged flags be read here.
  EXPECT_FALSE(s.Find(p.H(), &p)->pasued());
  EXPECT_TRUE(s.Find(q.H(), &q)->pasued());
  s.Tick(0.1f);
  EXPECT_TRUE(p.args.empty());
  EXPECT_EQ(s.Count(), 0u);
}

TEST(KDSchedule, PausedRegistrationIsSkippedUntilResumed) {
  KDSchedule s;
  Probe p;
  // In this short form the fourth argument is the paused flag; the long form has the delay in that
  // place.
  s.AddScheduleTimer(p.H(), &p, 0.0f, true);
  s.Tick(0.1f);
  EXPECT_TRUE(p.args.empty());
  s.ResumeShcedule(KDLoopHandler::From<&Probe::hit>(&p), &p);
  s.Tick(0.1f);
  EXPECT_EQ(p.args.size(), 1u);
}

TEST(KDSchedule, RemoveAllMarksEveryRegistrationOfTheTarget) {
  KDSchedule s;
  Probe p, other;
  s.AddScheduleEntry(p.H(), &p);
  // Same target but another method, so this must not be taken for the registration above.
  s.AddScheduleTimer(p.Other(), &p, 0.0f);
  s.AddScheduleEntry(other.H(), &other);
  EXPECT_EQ(s.Count(), 3u) << "a new handler under an existing target is a second registration";
  s.RemoveAllSchedule(&p);
  s.Tick(0.1f);
  EXPECT_EQ(s.Count(), 1u);
  EXPECT_EQ(s.Find(p.H(), &p), nullptr);
  EXPECT_EQ(s.Find(p.Other(), &p), nullptr);
  EXPECT_EQ(other.args.size(), 1u);
  // The target was dropped with its last registration: adding again starts a fresh list.
  s.AddScheduleEntry(p.H(), &p);
  EXPECT_NE(s.Find(p.H(), &p)->ID(), 0);
}

namespace {
// The test runs this at priority 10: late is added at 1, which the walk has already gone past, and
// victim waits at 20, still ahead of it.
struct Spawner {
  KDSchedule* s = nullptr;
  Probe* late = nullptr;
  Probe* victim = nullptr;
  void tick(float) {
    s->AddScheduleEntry(late->H(), late, 1, false);  // lands behind the cursor
    s->PauseShcedule(victim->H(), victim);           // not reached yet this pass
  }
};
}  // namespace

TEST(KDSchedule, ChangesMadeDuringAPassApplyToWhatTheWalkHasNotReached) {
  KDSchedule s;
  Probe late, victim;
  Spawner sp{&s, &late, &victim};
  s.AddScheduleEntry(KDLoopHandler::From<&Spawner::tick>(&sp), &sp, 10, false);
  s.AddScheduleEntry(victim.H(), &victim, 20, false);
  s.Tick(0.1f);
  EXPECT_TRUE(late.args.empty()) << "added during the pass: first runs in the next one";
  EXPECT_TRUE(victim.args.empty()) << "paused before the walk got to it";
  s.Tick(0.1f);
  EXPECT_EQ(late.args.size(), 1u);
}

TEST(KDSchedule, TimerRequestForAPerFrameEntryIsRefused) {
  // Captured messages belong to Debug and not to the scheduler, so leftovers from earlier tests
  // are dropped before Contains is asked.
  Vanto::Debug::ClearCaptured();
  KDSchedule s;
  Probe p;
  s.AddScheduleEntry(p.H(), &p, 500, false);
  s.RemoveSchedule(p.H(), &p);
  s.AddScheduleTimer(p.H(), &p, 1.0f, 0.0f, 1, 1000, false);
  EXPECT_TRUE(Vanto::Debug::Contains("KDSchedule: a timer was requested", Vanto::LogLevel::Error));
  const KDBasicSchedule* r = s.Find(p.H(), &p);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type(), KDScheduleType::SCHEDULE);
  EXPECT_TRUE(r->IsDirty()) << "the refused request does not revive it either";
  // The mark set by the removal still stands, so this pass deletes the entry and no timer has
  // taken its place.
  s.Tick(0.1f);
  EXPECT_EQ(s.Count(), 0u);
}

namespace {
struct Thrower {
  void tick(float) { throw std::runtime_error("boom"); }
};
}  // namespace

TEST(KDSchedule, AnErrorEndsOnlyThatCallback) {
  Vanto::Debug::ClearCaptured();
  KDSchedule s;
  Thrower t;
  Probe p;
  // The thrower comes first, at 1 before 2, so a call to p shows that the walk went on past the
  // exception.
  s.AddScheduleEntry(KDLoopHandler::From<&Thrower::tick>(&t), &t, 1, false);
  s.AddScheduleEntry(p.H(), &p, 2, false);
  s.Tick(0.1f);
  EXPECT_EQ(p.args.size(), 1u);
  EXPECT_TRUE(Vanto::Debug::Contains("boom", Vanto::LogLevel::Error));
}

TEST(KDSchedule, IdsAreUniqueAndIncreasing) {
  KDSchedule s;
  Probe a, b;
  s.AddScheduleEntry(a.H(), &a);
  s.AddScheduleEntry(b.H(), &b);
  // Only the step between the two is compared, so the test does not depend on where the numbering
  // starts.
  EXPECT_EQ(s.Find(b.H(), &b)->ID(), s.Find(a.H(), &a)->ID() + 1);
}

namespace {
struct NestedTicker {
  KDSchedule* s = nullptr;
  void tick(float) {
    // Marked before the inner Tick on purpose: if that pass were allowed, its sweep would delete
    // the very registration whose callback is running.
    s->RemoveSchedule(KDLoopHandler::From<&NestedTicker::tick>(this), this);
    s->Tick(0.1f);  // not allowed inside a pass
  }
};
}  // namespace

TEST(KDSchedule, NestedPassIsRefused) {
  Vanto::Debug::ClearCaptured();
  KDSchedule s;
  NestedTicker n{&s};
  Probe after;
  s.AddScheduleEntry(KDLoopHandler::From<&NestedTicker::tick>(&n), &n, 1, false);
  s.AddScheduleEntry(after.H(), &after, 2, false);
  s.Tick(0.1f);
  EXPECT_TRUE(Vanto::Debug::Contains("Tick was called from inside a pass", Vanto::LogLevel::Error));
  EXPECT_EQ(after.args.size(), 1u) << "the outer pass went on";
  EXPECT_EQ(s.Count(), 1u) << "the self-removal happened at the end of the outer pass";
}

namespace {
struct OrderProbe {
  std::vector<int>* order = nullptr;
  int priority = 0;
  void tick(float) { order->push_back(priority); }
};
}  // namespace

TEST(KDSchedule, PassesRunInPriorityOrderAsRegistrationsArriveOverManyFrames) {
  KDSchedule s;
  std::vector<int> order;
  // Sized once for the 6 x 50 registrations, because handlers and targets hold addresses of
  // elements and a growing vector would move them.
  std::vector<OrderProbe> probes(300);
  std::uint32_t x = 12345;  // a fixed pseudo-random sequence of priorities
  std::size_t next = 0;
  // From the second frame on, indices frame, frame + 17 and so on are removed, some of them added
  // in that same frame. The starts 1 to 5 differ modulo 17, so no index is removed twice.
  for (int frame = 0; frame < 6; ++frame) {
    for (int k = 0; k < 50; ++k, ++next) {
      // Unsigned arithmetic wraps by definition, so the sequence is the same on any platform.
      x = x * 1664525u + 1013904223u;
      // Gives 0 to 600 in steps of 100, so many entries share a priority; is_sorted accepts equal
      // neighbours and leaves their mutual order open.
      probes[next] = {&order, int(x % 7) * 100};
      s.AddScheduleEntry(KDLoopHandler::From<&OrderProbe::tick>(&probes[next]), &probes[next], probes[next].priority,
                         false);
    }
    // Drop a few old ones, so the sweep and the next sort meet a list with gaps.
    if (frame > 0)
      for (std::size_t i = std::size_t(frame); i < next; i += 17)
        s.RemoveSchedule(KDLoopHandler::From<&OrderProbe::tick>(&probes[i]), &probes[i]);
    order.clear();
    s.Tick(0.1f);
    ASSERT_TRUE(std::is_sorted(order.begin(), order.end())) << "frame " << frame;
  }
}

TEST(KDSchedule, RegistrationsAddedInBulkDuringAPassLeaveTheWalkIntact) {
  // The walked list outgrows its storage many times while the adding callback runs; what the
  // walk has not reached still runs in this pass, and flags set on the new ones hold.
  KDSchedule s;
  std::vector<std::string> log;
  Probe early{&log, "early"};
  std::vector<Probe> added(200);
  int calls = 0;
  auto adder = KDLoopHandler::Lambda([&](float) {
    // Adds only in the first pass, so the second one meets a settled list and shows which of the
    // new entries really run.
    if (calls++ > 0) return;
    // Priority 1 lies before the adder's 50, so these land behind the walk and push the entries
    // still to come further back in the list.
    for (Probe& p : added) s.AddScheduleEntry(p.H(), &p, 1, false);
    s.PauseShcedule(added[0].H(), &added[0]);
    s.RemoveSchedule(added[1].H(), &added[1]);
  });
  // A lambda brings no object of its own to act as target, so the address of calls serves as the
  // key.
  s.AddScheduleEntry(adder, &calls, 50, false);
  s.AddScheduleEntry(early.H(), &early, 60, false);
  s.Tick(0.1f);
  EXPECT_EQ(log, std::vector<std::string>{"early"});
  // The adder, early and 200 new entries make 202, less the one removed.
  EXPECT_EQ(s.Count(), 201u) << "the removed one is gone at the end of the pass";
  s.Tick(0.1f);
  EXPECT_TRUE(added[0].args.empty()) << "paused";
  EXPECT_TRUE(added[1].args.empty()) << "removed";
  for (std::size_t i = 2; i < added.size(); ++i) EXPECT_EQ(added[i].args.size(), 1u) << i;
  EXPECT_EQ(early.args.size(), 2u);
}
