/*
 * Drives an event bus directly, without an app, and reads the order of calls from a log that the
 * listeners share. AddEvent appends an entry for a tag and target, ExecuteEvent calls the entries
 * at once from newest to oldest, RemoveEvent only marks them, and Tick takes the marked ones out.
 * Many tests change the bus from inside a running delivery, where a walk must neither reach new
 * entries nor lose old ones. The bus stores handlers bound to the listeners' addresses, so a
 * listener must stay in place while registered.
 */
#include "framework/core/KDEventManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"

using namespace Kordo;

namespace {

struct Listener {
  Listener() = default;
  Listener(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  std::vector<std::string>* log = nullptr;
  std::string name;
  // A copy, because the handler only gets a reference and the test looks at the arguments after
  // the delivery has ended.
  KDEventArgs lastArgs;
  void on(const std::string&, const KDEventArgs& args) {
    lastArgs = args;
    log->push_back(name);
  }
  void second(const std::string&, const KDEventArgs&) { log->push_back(name + ".second"); }
  KDEventHandler H() { return KDEventHandler::From<&Listener::on>(this); }
};

std::vector<std::string> Names(const KDEventManager& bus, const char* tag) {
  std::vector<std::string> out;
  // Gives the stored order, oldest first, the reverse of the call order. The cast holds only for
  // tags whose targets are all Listener objects, as the bus keeps no more than an address.
  for (const KDEventEntry* e : bus.ListenersOf(tag)) out.push_back(static_cast<const Listener*>(e->target.Address())->name);
  return out;
}

}  // namespace

TEST(KDEventManager, NewestFirstAndRemovalMovesTheLastIntoTheGap) {
  KDEventManager bus;
  std::vector<std::string> log;
  Listener a{&log, "A"}, b{&log, "B"}, c{&log, "C"}, d{&log, "D"};
  for (Listener* l : {&a, &b, &c, &d}) bus.AddEvent("E", l->H(), l);
  bus.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"D", "C", "B", "A"}));

  bus.RemoveEvent("E", &b);
  log.clear();
  bus.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"D", "C", "A"})) << "a marked listener is skipped at once";

  bus.Tick();
  // Stored were A, B, C, D. D, the last, fills B's gap, which gives A, D, C. Walking that from the
  // back calls C, D, A, so a removal can change the order among the listeners that remain.
  EXPECT_EQ(Names(bus, "E"), (std::vector<std::string>{"A", "D", "C"}));
  log.clear();
  bus.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"C", "D", "A"}));
}

TEST(KDEventManager, DeliversTheTagAndArgumentsSynchronously) {
  KDEventManager bus;
  std::vector<std::string> log;
  Listener a{&log, "A"};
  bus.AddEvent("Hit", a.H(), &a);
  bus.ExecuteEvent("Hit", {Vanto::Boxed(3), Vanto::Boxed("x")});
  ASSERT_EQ(log.size(), 1u);
  ASSERT_EQ(a.lastArgs.size(), 2u);
  EXPECT_EQ(a.lastArgs[0].AsInt(), 3);
  EXPECT_EQ(a.lastArgs[1].AsString(), "x");
  bus.ExecuteEvent("hit");     // tags are case-sensitive
  bus.ExecuteEvent("Nobody");  // nobody listens: nothing happens
  EXPECT_EQ(log.size(), 1u);
}

TEST(KDEventManager, SecondAddForTheSameTargetAndTagKeepsTheFirstHandler) {
  KDEventManager bus;
  std::vector<std::string> log;
  Listener a{&log, "A"};
  bus.AddEvent("E", a.H(), &a);
  // The new handler would log "A.second". An entry is identified by tag and target alone, so this
  // call finds the existing one and changes nothing.
  bus.AddEvent("E", KDEventHandler::From<&Listener::second>(&a), &a);
  bus.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"A"}));
  EXPECT_EQ(bus.ListenersOf("E").size(), 1u);
}

TEST(KDEventManager, RemoveThenAddBeforeThePassRevivesWithTheFirstHandler) {
  KDEventManager bus;
  std::vector<std::string> log;
  Listener a{&log, "A"};
  bus.AddEvent("E", a.H(), &a);
  bus.RemoveEvent("E", &a);
  bus.ExecuteEvent("E");
  EXPECT_TRUE(log.empty());
  // Takes the mark off the old entry instead of adding another, so the Tick that follows has
  // nothing to remove and the handler passed here is ignored.
  bus.AddEvent("E", KDEventHandler::From<&Listener::second>(&a), &a);
  bus.Tick();
  bus.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"A"}));
  EXPECT_TRUE(bus.HasListener("E", &a));
}

namespace {
// Removes itself, then fires the same tag again from inside its own call.
struct SelfRemover {
  KDEventManager* bus = nullptr;
  int calls = 0;
  void on(const std::string& tag, const KDEventArgs&) {
    ++calls;
    bus->RemoveEvent(tag, this);
    // Limited to the first call, so that a bus which failed to skip the marked entry would show a
    // count of 2 here instead of recursing without end.
    if (calls == 1) bus->ExecuteEvent(tag);
  }
};
// Adds a new listener and fires another tag while a delivery runs.
struct Spawner {
  KDEventManager* bus = nullptr;
  Listener* late = nullptr;
  std::vector<std::string>* log = nullptr;
  void on(const std::string&, const KDEventArgs&) {
    log->push_back("spawner");
    bus->AddEvent("E", late->H(), late);
    bus->ExecuteEvent("Inner");
  }
};
}  // namespace

TEST(KDEventManager, ListenerThatRemovesItselfIsNotCalledAgainEvenByANestedDelivery) {
  KDEventManager bus;
  std::vector<std::string> log;
  SelfRemover self{&bus};
  Listener other{&log, "other"};
  bus.AddEvent("E", other.H(), &other);
  bus.AddEvent("E", KDEventHandler::From<&SelfRemover::on>(&self), &self);
  // The self-remover is newest and runs first. It marks itself and fires again: the nested walk
  // skips it and calls "other", then the outer walk goes on and calls "other" a second time.
  bus.ExecuteEvent("E");
  EXPECT_EQ(self.calls, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"other", "other"})) << "nested delivery, then the outer one";
  bus.Tick();
  bus.ExecuteEvent("E");
  EXPECT_EQ(self.calls, 1);
  EXPECT_EQ(bus.ListenersOf("E").size(), 1u);
}

TEST(KDEventManager, ListenersAddedDuringADeliveryWaitForTheNextOne) {
  KDEventManager bus;
  std::vector<std::string> log;
  Listener late{&log, "late"}, inner{&log, "inner"};
  Spawner sp{&bus, &late, &log};
  bus.AddEvent("Inner", inner.H(), &inner);
  bus.AddEvent("E", KDEventHandler::From<&Spawner::on>(&sp), &sp);
  bus.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"spawner", "inner"}));
  log.clear();
  // "late" is now the newest and comes first. The spawner adds it again during this delivery, but
  // it is already listed, so no duplicate appears.
  bus.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"late", "spawner", "inner"}));
}

TEST(KDEventManager, RemoveAllEventMarksEveryListenerOfTheTarget) {
  KDEventManager bus;
  std::vector<std::string> log;
  Listener a{&log, "A"}, b{&log, "B"};
  bus.AddEvent("E", a.H(), &a);
  bus.AddEvent("F", a.H(), &a);
  bus.AddEvent("E", b.H(), &b);
  bus.RemoveAllEvent(&a);
  // Any address can be passed as a target; this one was never registered.
  bus.RemoveAllEvent(&log);  // a target without listeners: nothing at all
  bus.ExecuteEvent("E");
  bus.ExecuteEvent("F");
  EXPECT_EQ(log, (std::vector<std::string>{"B"}));
  bus.Tick();
  EXPECT_FALSE(bus.HasListener("E", &a));
  EXPECT_FALSE(bus.HasListener("F", &a));
  EXPECT_TRUE(bus.ListenersOf("F").empty());
  // The target can listen again after its lists were dropped.
  bus.AddEvent("F", a.H(), &a);
  bus.ExecuteEvent("F");
  EXPECT_EQ(log.back(), "A");
}

namespace {
struct Thrower {
  void on(const std::string&, const KDEventArgs&) { throw std::runtime_error("listener failed"); }
};
}  // namespace

TEST(KDEventManager, AFailingListenerEndsOnlyItsOwnCall) {
  Vanto::Debug::ClearCaptured();
  KDEventManager bus;
  std::vector<std::string> log;
  Listener a{&log, "A"};
  Thrower t;
  bus.AddEvent("E", a.H(), &a);
  // Added last and therefore called first, so "A" in the log proves that the walk went on after
  // the exception.
  bus.AddEvent("E", KDEventHandler::From<&Thrower::on>(&t), &t);
  bus.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"A"}));
  EXPECT_TRUE(Vanto::Debug::Contains("listener failed", Vanto::LogLevel::Error));
}

namespace {
// Registers listeners for many new tags from inside a delivery, so the tag table grows while
// the delivery still walks its list.
struct Grower {
  KDEventManager* bus = nullptr;
  Listener* sink = nullptr;
  void on(const std::string&, const KDEventArgs&) {
    for (int i = 0; i < 200; ++i) bus->AddEvent("Grown" + std::to_string(i), sink->H(), sink);
  }
};
}  // namespace

TEST(KDEventManager, TagsAddedDuringADeliveryDoNotDisturbIt) {
  KDEventManager bus;
  std::vector<std::string> log;
  Listener first{&log, "first"}, sink{&log, "sink"};
  Grower g{&bus, &sink};
  bus.AddEvent("E", first.H(), &first);
  // Runs before "first", so the walk still has a listener to reach after the 200 new tags were
  // added.
  bus.AddEvent("E", KDEventHandler::From<&Grower::on>(&g), &g);
  bus.ExecuteEvent("E");
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  for (int i = 0; i < 200; i += 37) {
    log.clear();
    bus.ExecuteEvent("Grown" + std::to_string(i));
    EXPECT_EQ(log, std::vector<std::string>{"sink"}) << i;
  }
  // The added tags end at "Grown199"; asking for an unknown one gives an empty list.
  EXPECT_TRUE(bus.ListenersOf("Grown200").empty());
}

namespace {
struct Sweeper {
  KDEventManager* bus = nullptr;
  void on(const std::string& tag, const KDEventArgs&) {
    bus->RemoveEvent(tag, this);
    bus->Tick();  // not allowed during a delivery
  }
};
}  // namespace

TEST(KDEventManager, RemovalPassIsRefusedDuringADeliveryAndRunsAfterwards) {
  Vanto::Debug::ClearCaptured();
  KDEventManager bus;
  std::vector<std::string> log;
  Listener a{&log, "A"}, b{&log, "B"};
  Sweeper sw{&bus};
  bus.AddEvent("E", a.H(), &a);
  bus.AddEvent("E", KDEventHandler::From<&Sweeper::on>(&sw), &sw);
  bus.AddEvent("E", b.H(), &b);
  bus.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
  EXPECT_TRUE(Vanto::Debug::Contains("Tick was called during a delivery", Vanto::LogLevel::Error));
  // Still 3, because the refused pass left the marked entry in place; the Tick after the delivery
  // brings it down to 2.
  EXPECT_EQ(bus.ListenersOf("E").size(), 3u);
  bus.Tick();
  EXPECT_EQ(bus.ListenersOf("E").size(), 2u);
}

TEST(KDEventManager, ListenersAddedToTheDeliveredTagWhileItRunsWaitAndKeepTheWalkIntact) {
  // The tag's list outgrows its storage many times while the adding listener runs; the
  // listeners the walk has not reached still hear this delivery, the new ones the next.
  KDEventManager bus;
  std::vector<std::string> log;
  Listener first{&log, "first"}, last{&log, "last"};
  // Created at full size and filled before any handler is taken, so the addresses bound by H()
  // stay valid.
  std::vector<Listener> added(100);
  for (std::size_t i = 0; i < added.size(); ++i) added[i] = Listener{&log, "n" + std::to_string(i)};
  int adderCalls = 0;
  auto adder = KDEventHandler::Lambda([&](const std::string& tag, const KDEventArgs&) {
    // Only the first delivery changes the list; in the second one the adder is still called but
    // logs nothing.
    if (adderCalls++ > 0) return;
    for (Listener& l : added) bus.AddEvent(tag, l.H(), &l);
    bus.RemoveEvent(tag, &first);
  });
  bus.AddEvent("E", first.H(), &first);
  bus.AddEvent("E", adder, &adderCalls);
  bus.AddEvent("E", last.H(), &last);
  bus.ExecuteEvent("E");
  EXPECT_EQ(log, (std::vector<std::string>{"last"})) << "first was marked before the walk reached it";
  // 3 original entries plus 100 new ones; "first" is marked but still counts until Tick.
  EXPECT_EQ(bus.ListenersOf("E").size(), 103u);
  bus.Tick();
  log.clear();
  bus.ExecuteEvent("E");
  // Tick puts n99 into the first slot, leaving n99, adder, last, n0 to n98. From the back that
  // calls n98 down to n0, then "last", the silent adder and n99: 99 + 1 + 1 = 101 log entries from
  // 102 listeners.
  ASSERT_EQ(log.size(), 101u);
  EXPECT_EQ(log.front(), "n98");
  EXPECT_EQ(log.back(), "n99") << "the last one moved into first's place";
}
