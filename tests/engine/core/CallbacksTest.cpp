// Delegates as map keys, events (plain and compare-and-swap), boxed values and messages.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unordered_map>

#include "engine/core/CallList.h"
#include "engine/core/Event.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

// Hit adds 1 and Other adds 100, so a single total shows which of the two ran and how often.
struct Plain {
  int hits = 0;
  void Hit() { ++hits; }
  void Other() { hits += 100; }
};
int g_free = 0;
void FreeHit() { ++g_free; }
void FreeOther() { g_free += 100; }

// The constructor ties each message name to a method. Hit is left out of that list, so no message
// name leads to it and the tests reach it through a delegate.
struct Receiver : Component {
  int got = 0;
  std::string text;
  Receiver() {
    RegisterMessage("Add", &Receiver::Add);
    RegisterMessage("Say", &Receiver::Say);
    RegisterMessage("Ping", &Receiver::Ping);
  }
  void Add(int n) { got += n; }
  void Say(std::string s) { text = std::move(s); }
  void Ping() { ++got; }
  void Hit() { ++got; }
};

}  // namespace

TEST(Delegates, EqualForTheSameObjectAndFunctionHoweverBuilt) {
  Plain a, b;
  using D = Delegate<void()>;
  D runtime(&a, &Plain::Hit);
  // Here the function is a template argument, above it is a constructor argument. Both forms have
  // to agree in equality and in hash, or the map lookups below would miss.
  D compiled = D::From<&Plain::Hit>(&a);
  EXPECT_EQ(runtime, compiled);
  EXPECT_EQ(runtime.Hash(), compiled.Hash());
  EXPECT_NE(runtime, D(&b, &Plain::Hit));
  EXPECT_NE(runtime, D(&a, &Plain::Other));
  EXPECT_EQ(D(&FreeHit), D::From<&FreeHit>());
  EXPECT_NE(D(&FreeHit), D(&FreeOther));
  auto l1 = D::Lambda([] {});
  EXPECT_EQ(l1, l1);
  // A second Lambda call gives an unequal delegate even though both bodies are empty; only l1
  // compared with itself is equal.
  EXPECT_NE(l1, D::Lambda([] {}));

  std::unordered_map<D, int> table;
  table[runtime] = 1;
  table[D(&b, &Plain::Hit)] = 2;
  table[D(&FreeHit)] = 3;
  EXPECT_EQ(table.at(compiled), 1);
  EXPECT_EQ(table.at(D::From<&FreeHit>()), 3);
  EXPECT_EQ(table.size(), 3u);
  // at() throws on an absent key, so this can only overwrite the 2 stored for b, and the size
  // stays 3.
  table.at(D(&b, &Plain::Hit)) = 5;
  EXPECT_EQ(table.size(), 3u);
  compiled();
  runtime();
  EXPECT_EQ(a.hits, 2);
}

TEST(Delegates, ADestroyedObjectTargetIsNeverCalled) {
  VantoTest::TestApp t;
  auto* r = Stagebit::Create("R")->AddComponent<Receiver>();
  Delegate<void()> d(r, &Receiver::Hit);
  Delegate<int()> value = Delegate<int()>::Lambda([] { return 7; });
  ASSERT_TRUE(d.IsAlive());
  d();
  EXPECT_EQ(r->got, 1);
  // From here r points to a destroyed object and must not be read. The lambda in value has no
  // object behind it and stays callable.
  Object::DestroyImmediate(r->GetStagebit());
  EXPECT_FALSE(d.IsAlive());
  d();  // skipped, not a crash
  EXPECT_EQ(value(), 7);
}

TEST(Events, UnsubscribeRemovesTheLatestEqualSubscription) {
  Plain a;
  Event<> e;
  e += Delegate<void()>(&a, &Plain::Hit);
  e += Delegate<void()>(&a, &Plain::Hit);
  // One of two equal subscriptions goes, so Raise leaves hits at 1; 0 would mean both were
  // removed, 2 neither.
  e -= Delegate<void()>::From<&Plain::Hit>(&a);
  e.Raise();
  EXPECT_EQ(a.hits, 1);
  EXPECT_TRUE(e.HasSubscribers());
  EXPECT_FALSE(e.Unsubscribe(Delegate<void()>(&a, &Plain::Other)));
}

TEST(Events, ConcurrentSubscriptionsAreNeverLost) {
  AtomicEvent<> e;
  // The vector gets its full size up front because the delegates keep pointers to its elements,
  // which growth would invalidate.
  std::vector<Plain> targets(800);
  std::vector<std::thread> threads;
  for (int th = 0; th < 8; ++th)
    threads.emplace_back([&, th] {
      // Thread th takes targets th * 100 to th * 100 + 99, so thread 7 covers 700 to 799 and no
      // target is subscribed twice. A lost subscription would leave its target at 0 hits.
      for (int i = 0; i < 100; ++i) e.Subscribe(Delegate<void()>(&targets[std::size_t(th * 100 + i)], &Plain::Hit));
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(e.Count(), 800u);
  e.Raise();
  for (auto& p : targets) EXPECT_EQ(p.hits, 1);
}

TEST(Boxed, ReadingTheWrongKindThrowsAClearError) {
  EXPECT_EQ(Boxed(3).AsInt(), 3);
  EXPECT_FLOAT_EQ(Boxed(3).AsFloat(), 3.0f);
  EXPECT_EQ(Boxed("x").AsString(), "x");
  EXPECT_TRUE(Boxed().IsNone());
  try {
    (void)Boxed("text").AsInt();
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "boxed value is string, not int");
  }
  struct Rec {
    int v = 4;
  };
  struct Other {};
  Boxed r = Boxed::FromRecord(std::make_shared<Rec>());
  EXPECT_EQ(r.AsRecord<Rec>()->v, 4);
  EXPECT_THROW(r.AsRecord<Other>(), ArgumentError);
  EXPECT_THROW((void)r.AsBool(), ArgumentError);
}

TEST(Messages, SendMessageAndBoundCallsReachNamedOperations) {
  VantoTest::TestApp t;
  Stagebit* parent = Stagebit::Create("Parent");
  auto* r = parent->AddComponent<Receiver>();
  Stagebit* child = Stagebit::Create("Child", parent->GetTransform());
  EXPECT_TRUE(child->SendMessageUpwards("Add", 5));
  EXPECT_EQ(r->got, 5);
  EXPECT_TRUE(parent->SendMessage("Say", "hello"));
  EXPECT_EQ(r->text, "hello");
  // The child has no receiver of its own, and SendMessage, unlike SendMessageUpwards, does not
  // climb to the parent.
  EXPECT_FALSE(child->SendMessage("Add", 1));
  EXPECT_TRUE(Debug::Contains("SendMessage Add has no receiver on 'Child'", LogLevel::Error));

  CallList list;
  list.Add({parent, "", "Ping", {}});
  list.Add({parent, "Nope", "Ping", {}});
  list.Add({parent, "", "Add", Boxed("wrong")});
  list.Invoke();
  // 5 from the earlier Add plus 1 from the first Ping. The other two entries log an error and
  // change nothing.
  EXPECT_EQ(r->got, 6);
  EXPECT_TRUE(Debug::Contains("finds no Nope on 'Parent'", LogLevel::Error));
  EXPECT_TRUE(Debug::Contains("Add on 'Parent': boxed value is string, not int", LogLevel::Error));
}
