/*
 * The helpers of KDUtility are checked group by group, from colours, time text and plane geometry
 * to random picks, scene objects, touches and image files. Pure functions are run over tables of
 * inputs and expected results. Random picks, the time zone, the language and touches come from
 * state outside the arguments, so those tests set that state first and, where a frame has to take
 * it up, step a TestApp before they look.
 */
#include "framework/core/KDUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Errors.h"
#include "engine/core/Stagebit.h"
#include "engine/events/EventSystem.h"
#include "engine/events/Raycaster.h"
#include "engine/events/TouchInputModule.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "tests/support/TestApp.h"

using namespace Kordo;
using Vanto::Color;
using Vanto::Vector2;
using Vanto::Vector3;

TEST(KDUtility, ColorsToAndFromHex) {
  struct Row {
    Color color;
    const char* hex;
  };
  const Row rows[] = {
      {{1, 1, 1, 1}, "FFFFFFFF"},
      {{0, 0, 0, 0}, "00000000"},
      {{1, 0, 0, 128.0f / 255}, "FF000080"},
      {{0.5f, 0.25f, 0.75f, 1}, "8040BFFF"},  // 127.5 rounds to even 128, 63.75 to 64, 191.25 to 191
      {{1.5f, -0.2f, 0, 1}, "FF0000FF"},      // out-of-range channels stay two digits
  };
  for (const Row& r : rows) EXPECT_EQ(KDUtility::ColorToHex(r.color), r.hex) << r.hex;

  Color red = KDUtility::HexToColor("FF000080");
  EXPECT_FLOAT_EQ(red.r, 1);
  EXPECT_FLOAT_EQ(red.g, 0);
  EXPECT_FLOAT_EQ(red.a, 128.0f / 255);
  // Only the first eight digits are read, in either letter case, and the way back writes upper
  // case.
  EXPECT_EQ(KDUtility::ColorToHex(KDUtility::HexToColor("12ab34cdEXTRA")), "12AB34CD");
  // Too short, empty, a letter outside hex, and a sign in a text of the right length, which a
  // lenient number parser would let through.
  for (const char* bad : {"FF0000", "", "FF00G080", "-1000000"})
    EXPECT_THROW(KDUtility::HexToColor(bad), Vanto::ParseError) << bad;
}

TEST(KDUtility, TimeStrings) {
  struct Row {
    float seconds;
    bool isHour;
    const char* text;
  };
  // 3725 is 1 x 3600 + 2 x 60 + 5. Without the hour part the hours are dropped and not turned into
  // minutes, so 3600 gives 00:00. 90000 is 25 hours and wraps to 01, and fractions of a second are
  // cut off, not rounded.
  const Row rows[] = {
      {3725, true, "01:02:05"}, {3725, false, "02:05"},   {59, false, "00:59"},
      {90000, true, "01:00:00"}, {59.9f, false, "00:59"}, {0, true, "00:00:00"},
      {86399, true, "23:59:59"}, {3600, false, "00:00"},
  };
  for (const Row& r : rows) EXPECT_EQ(KDUtility::TimeToString(r.seconds, r.isHour), r.text) << r.seconds;
}

TEST(KDUtility, RotationsAreCounterClockwise) {
  const float half = Vanto::Mathf::PI / 2;
  struct Row {
    float radians;
    Vector2 org, centre, expected;
  };
  // The offset from the centre is what turns: (3, 2) about (2, 2) has offset (1, 0), a quarter
  // turn makes it (0, 1), and adding the centre gives (2, 3).
  const Row rows[] = {
      {half, {1, 0}, {0, 0}, {0, 1}},
      {-half, {1, 0}, {0, 0}, {0, -1}},
      {Vanto::Mathf::PI, {3, 2}, {2, 2}, {1, 2}},
      {half, {3, 2}, {2, 2}, {2, 3}},
      {0, {5, -4}, {1, 1}, {5, -4}},
  };
  for (const Row& r : rows) {
    Vector2 p = KDUtility::RotatePos(r.radians, r.org, r.centre);
    EXPECT_NEAR(p.x, r.expected.x, 1e-5);
    EXPECT_NEAR(p.y, r.expected.y, 1e-5);
  }
  Vector2 v{0, 2};
  // Changes its argument in place and turns it about the origin.
  KDUtility::RotateSelf(half, v);
  EXPECT_NEAR(v.x, -2, 1e-5);
  EXPECT_NEAR(v.y, 0, 1e-5);
}

TEST(KDUtility, AnglesAndProjections) {
  // The first point is the corner: from (1, 1) the other two lie along +x and +y, hence 90.
  EXPECT_NEAR(KDUtility::Angle({1, 1, 0}, {2, 1, 0}, {1, 2, 0}), 90, 1e-4);
  EXPECT_NEAR(KDUtility::Angle({0, 0, 0}, {1, 0, 0}, {-1, 0, 0}), 180, 1e-4);
  EXPECT_FLOAT_EQ(KDUtility::Angle({0, 0, 0}, {0, 0, 0}, {1, 0, 0}), 0) << "a zero vector has no angle";

  struct Proj {
    Vector3 line;
    float k;
    Vector3 out, expected;
  };
  // A row holds a point on the line, its slope and the point to project. The first line is y = x,
  // and the foot of (2, 0) on it is (1, 1); the last is x + y = 1, whose nearest point to the
  // origin is (0.5, 0.5).
  const Proj projs[] = {
      {{0, 0, 0}, 1, {2, 0, 0}, {1, 1, 0}},
      {{0, 1, 0}, 0, {5, 7, 0}, {5, 1, 0}},   // horizontal line y = 1
      {{1, 0, 0}, -1, {0, 0, 0}, {0.5f, 0.5f, 0}},
  };
  for (const Proj& p : projs) {
    Vector3 got;
    KDUtility::GetProjectivePoint(p.line, p.k, p.out, got);
    EXPECT_NEAR(got.x, p.expected.x, 1e-5);
    EXPECT_NEAR(got.y, p.expected.y, 1e-5);
  }

  struct Turn {
    Vector3 cur, target;
    float z;
  };
  // The angle turns the up axis towards the target, so straight above is 0. In the fourth row the
  // direction (-1, -1) lies at -135 from the x axis; less 90 that is -225, the same turn as the
  // expected 135. Straight down is 180 and not -180.
  const Turn turns[] = {
      {{0, 0, 0}, {0, 5, 0}, 0},
      {{0, 0, 0}, {3, 0, 0}, -90},  // target to the right: clockwise
      {{0, 0, 0}, {-3, 0, 0}, 90},
      {{1, 1, 0}, {0, 0, 0}, 135},
      {{0, 0, 0}, {0, -1, 0}, 180},
  };
  for (const Turn& t : turns) EXPECT_NEAR(KDUtility::GetTargetAngle(t.cur, t.target).z, t.z, 1e-3);
}

TEST(KDUtility, SmallHelpers) {
  EXPECT_FALSE(KDUtility::Contains({0, 0, 10, 10}, {1, 1, 2, 2}));
  // In C++ -3 % 2 is -1, so comparing the remainder with 1 would miss negative odd numbers.
  EXPECT_TRUE(KDUtility::IsOdd(-3));
  EXPECT_FALSE(KDUtility::IsOdd(4));
  EXPECT_EQ(KDUtility::Abs(-7), 7);
  EXPECT_FLOAT_EQ(KDUtility::Abs(-2.5f), 2.5f);
  EXPECT_TRUE(KDUtility::EqualColor32({1, 2, 3, 4}, {1, 2, 3, 4}));
  EXPECT_FALSE(KDUtility::EqualColor32({1, 2, 3, 4}, {1, 2, 3, 5}));
  // Layer, then order, then z.
  EXPECT_LT(KDUtility::RenederSorting(KDSortKey{0, 9, 9}, KDSortKey{1, 0, 0}), 0);
  EXPECT_GT(KDUtility::RenederSorting(KDSortKey{1, 2, 0}, KDSortKey{1, 1, 5}), 0);
  EXPECT_LT(KDUtility::RenederSorting(KDSortKey{1, 1, -1}, KDSortKey{1, 1, 0}), 0);
  EXPECT_EQ(KDUtility::RenederSorting(KDSortKey{1, 1, 0}, KDSortKey{1, 1, 0}), 0);
}

TEST(KDUtility, RandomPicksCoverTheListAndDeleteRemovesThePick) {
  KDUtility::SeedRandom(1234);
  std::vector<int> list{10, 20, 30, 40};
  std::set<int> seen;
  // With a fixed seed the outcome repeats, and the chance that an even pick misses one of four
  // values in 400 draws is negligible.
  for (int i = 0; i < 400; ++i) {
    int v = KDUtility::GetRandomItemFromList(list);
    ASSERT_TRUE(v == 10 || v == 20 || v == 30 || v == 40);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 4u);
  // An empty list gives a default value of the item type, here an empty string and for int further
  // down 0.
  EXPECT_EQ(KDUtility::GetRandomItemFromList(std::vector<std::string>{}), "");

  std::vector<int> bag{1, 2, 3, 4, 5};
  std::multiset<int> drawn;
  while (!bag.empty()) {
    std::size_t before = bag.size();
    int v = KDUtility::GetRandomItemFromListDelete(bag);
    drawn.insert(v);
    EXPECT_EQ(bag.size(), before - 1);
    // The values in the bag are distinct, so a count of 0 shows that the item removed is the one
    // returned and not a neighbour.
    EXPECT_EQ(std::count(bag.begin(), bag.end(), v), 0);
  }
  EXPECT_EQ(drawn, (std::multiset<int>{1, 2, 3, 4, 5}));
  std::vector<int> one{7};
  EXPECT_EQ(KDUtility::GetRandomItemFromListDelete(one), 7);
  EXPECT_TRUE(one.empty());
  EXPECT_EQ(KDUtility::GetRandomItemFromListDelete(one), 0);

  // The same seed repeats the same picks.
  auto draw = [] {
    std::vector<int> xs;
    // Eight picks out of 1000 make it very unlikely that two different seeds agree by chance.
    for (int i = 0; i < 8; ++i) xs.push_back(int(KDUtility::RandomIndex(1000)));
    return xs;
  };
  KDUtility::SeedRandom(99);
  auto first = draw();
  KDUtility::SeedRandom(99);
  EXPECT_EQ(draw(), first);

  // Inside an app the picks come from its one seeded source: a replay with the recorded seed
  // picks the same.
  auto inApp = [&draw](std::uint64_t seed) {
    Vanto::AppOptions o;
    o.randomSeed = seed;
    // Has to be alive while draw runs, as the picks use its source only then; it is gone before
    // the next call makes another.
    Vanto::App app(std::move(o));
    return draw();
  };
  EXPECT_EQ(inApp(5), inApp(5));
  EXPECT_NE(inApp(5), inApp(6));
}

TEST(KDUtility, TimeStampIsLocalWallClockSeconds) {
  // Fixed zones, so the offset is known whatever the machine's zone is (POSIX signs: "UTC-5"
  // is five hours east of Greenwich).
  const char* saved = std::getenv("TZ");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  const std::string before = saved ? saved : "";
  struct Zone {
    const char* tz;
    long long offset;
  } zones[] = {{"UTC0", 0}, {"UTC-5", 5 * 3600}, {"UTC+3:30", -(3 * 3600 + 1800)}};
  for (const Zone& z : zones) {
    ::setenv("TZ", z.tz, 1);
    ::tzset();
    const long long expected = (long long)std::time(nullptr) + z.offset;
    // Two seconds of slack cover the clock moving on between the two readings.
    EXPECT_NEAR(double(KDUtility::GetTimeStamp()), double(expected), 2.0) << z.tz;
  }
  // The environment belongs to the whole process, so the zone is put back, or removed if there was
  // none; otherwise later tests would run in the last zone of the table.
  if (saved) ::setenv("TZ", before.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

TEST(KDUtility, ChineseIsSimplifiedOrUnqualified) {
  struct Row {
    const char* language;
    bool chinese;
  };
  const Row rows[] = {{"zh", true},       {"zh-Hans", true}, {"zh-CN", true},  {"zh_CN", true},
                      {"zh-Hant", false}, {"zh-TW", false},  {"zh-HK", false}, {"en", false},
                      {"ja", false}};
  VantoTest::TestApp t;
  for (const Row& r : rows) {
    // Changed without a step in between, so a result remembered from the previous row would fail
    // here.
    t.platform().MutableDevice().language = r.language;
    EXPECT_EQ(KDUtility::IsChinese(), r.chinese) << r.language;
  }
}

TEST(KDUtility, SceneHelpers) {
  VantoTest::TestApp t;
  t.Step();
  Vanto::Stagebit* a = Vanto::Stagebit::Create("Panel");
  Vanto::Stagebit* b = Vanto::Stagebit::Create("Panel");
  Vanto::Stagebit::Create("Deep", a->GetTransform());
  EXPECT_EQ(KDUtility::GetTopObject("Panel"), a) << "the first of two roots";
  EXPECT_EQ(KDUtility::GetTopObject("panel"), nullptr) << "exact names only";
  EXPECT_EQ(KDUtility::GetTopObject("Deep"), nullptr) << "root objects only";

  for (const char* n : {"c0", "c1", "c2"}) Vanto::Stagebit::Create(n, b->GetTransform());
  KDUtility::DestroyChildren(b->GetTransform());
  t.Step();
  EXPECT_EQ(b->GetTransform()->ChildCount(), 0);

  Vanto::Transform* tr = a->GetTransform();
  tr->LocalPosition({1, 2, 3});
  tr->LocalEulerAngles({0, 0, 45});
  tr->LocalScale({2, 2, 2});
  KDUtility::ResetLocalTransform(tr);
  EXPECT_EQ(tr->LocalPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(tr->LocalEulerAngles(), Vector3(0, 0, 0));
  EXPECT_EQ(tr->LocalScale(), Vector3(1, 1, 1));
}

TEST(KDUtility, InputDownReportsOnlyTheFrameATouchBegan) {
  VantoTest::TestApp t;
  t.Step();
  EXPECT_EQ(KDUtility::InputDown(), -1);
  t.platform().TouchDown(3, {10, 10});
  t.Step();
  // The result is the finger id, and -1 stands for no new touch. The finger stays down during the
  // next step yet is no longer reported.
  EXPECT_EQ(KDUtility::InputDown(), 3);
  t.Step();
  EXPECT_EQ(KDUtility::InputDown(), -1);
}

TEST(KDUtility, PointerOverAsksTheCurrentPointerEventSystem) {
  VantoTest::TestApp t;
  t.platform().MutableDevice().touchSupported = true;
  EXPECT_FALSE(KDUtility::IsPointerOverStagebit(3)) << "no pointer event system";
  Vanto::Stagebit* cam = Vanto::Stagebit::Create("Camera");
  cam->GetTransform()->Position({0, 0, -10});
  auto* camera = cam->AddComponent<Vanto::Camera>();
  cam->AddComponent<Vanto::Physics2DRaycaster>();
  Vanto::Stagebit* es = Vanto::Stagebit::Create("EventSystem");
  es->AddComponent<Vanto::EventSystem>();
  es->AddComponent<Vanto::TouchInputModule>();
  Vanto::Stagebit::Create("Box")->AddComponent<Vanto::BoxCollider2D>();
  t.Step();
  // Computed through the camera, so the touch meets the box at the origin whatever the screen
  // size; (2, 2) is near a corner, away from it.
  const Vector2 onBox = camera->WorldToScreenPoint({0, 0, 0}).XY();
  t.platform().TouchDown(3, onBox);
  t.platform().TouchDown(4, {2, 2});
  t.Step();
  EXPECT_TRUE(KDUtility::IsPointerOverStagebit(3));
  EXPECT_FALSE(KDUtility::IsPointerOverStagebit(4)) << "a finger over nothing";
  EXPECT_FALSE(KDUtility::IsPointerOverStagebit(5)) << "no such finger";
  t.platform().TouchUp(3);
  t.Step();
  EXPECT_FALSE(KDUtility::IsPointerOverStagebit(3)) << "the lifted finger";
}

TEST(KDUtility, SaveJPGWritesAJpegFileAndReplacesAnOldOne) {
  VantoTest::TempDir dir;
  std::string path = (dir.Path() / "shot.jpg").string();
  // Far larger than the new image, so bytes left over from the old file would show in the size.
  dir.Write("shot.jpg", std::string(100000, 'x'));
  // 4 x 2 pixels of four bytes each. The last check passes a 4 x 4 image without any bytes, which
  // is refused for that mismatch.
  KDImage img{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 200)};
  KDUtility::SaveJPG(path, img);
  ASSERT_TRUE(KDUtility::isFileExists(path));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ((unsigned char)bytes[0], 0xFF);
  EXPECT_EQ((unsigned char)bytes[1], 0xD8) << "JPEG start-of-image marker";
  EXPECT_LT(bytes.size(), 100000u) << "the old file was truncated";
  EXPECT_FALSE(KDUtility::isFileExists((dir.Path() / "none.jpg").string()));
  EXPECT_FALSE(KDUtility::isFileExists(dir.Str())) << "a directory is not a file";
  EXPECT_THROW(KDUtility::SaveJPG((dir.Path() / "no" / "dir.jpg").string(), img), std::runtime_error);
  EXPECT_THROW(KDUtility::SaveJPG(path, KDImage{4, 4, {}}), Vanto::ArgumentError);
}
