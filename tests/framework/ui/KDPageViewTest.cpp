/*
 * Drives a paged scroll view through drags, flicks, dot taps and loss of focus, and checks which
 * page it picks and where its content comes to rest. The fixture builds a pager from a generated
 * template, lets one frame lay it out, then counts page changes and finished scrolls. Drags are
 * simulated by calling the drag handlers with hand-made pointer events, one per frame. The page is
 * chosen at the moment of release, while the content eases there over later frames, so tests check
 * the page first and settle before checking the position.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Content.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/KDEventTriggerListener.h"
#include "framework/ui/KDPageIndicator.h"
#include "framework/ui/KDPageView.h"
#include "tests/framework/ui/UITestApp.h"

using namespace Kordo;
using UITest::UIApp;

namespace {

// A 400 x 300 pager in the middle of the screen; page i sits 400 * i along, or (vertical) 300 * i
// below the first.
std::string pagerTemplate(int pages, bool vertical = false) {
  // Builds the pages as a comma-separated list. In the vertical layout page 2 sits at y = -600, so
  // the content has to move up to +600 to show it.
  std::string children;
  for (int i = 0; i < pages; ++i)
    children += std::string(i ? "," : "") + R"({"name": "Page)" + std::to_string(i) +
                R"(", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [400, 300], "anchoredPosition": [)" +
                (vertical ? "0, " + std::to_string(-300 * i) : std::to_string(400 * i) + ", 0") + R"(]}}})";
  const std::string axes = vertical ? R"("m_Vertical": true, "m_Horizontal": false)" : R"("m_Vertical": false)";
  // The ref 2 in m_Content points to the child whose id is 2, so the two numbers must change
  // together. Free movement without inertia leaves drags and the pager's own easing to move the
  // content.
  return R"({"root": {"name": "Pager", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [400, 300]}},
    "components": [{"type": "Image"}, {"type": "KDPageView", "fields": {"m_Content": {"ref": 2}, )" + axes + R"(,
      "m_MovementType": "Unrestricted", "m_Inertia": false}}],
    "children": [{"id": 2, "name": "Content", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [400, 300]}},
                  "children": [)" + children + "]}]}}";
}

struct PagerApp : UIApp {
  explicit PagerApp(int pages = 5, bool vertical = false) {
    Write("UI/Pager.template.json", pagerTemplate(pages, vertical));
    Start();
    pager = Vanto::Instantiate("UI/Pager", Canvas().GetStagebit()->GetTransform())->GetComponent<KDPageView>();
    t.Step();
    // Subscribed after the first frame, so nothing raised during the initial layout is counted.
    // The handlers capture this, so the fixture must stay where it was built.
    pager->onScrollOver += Vanto::Delegate<void()>::Lambda([this] { ++scrollOvers; });
    pager->onPageChange += Vanto::Delegate<void()>::Lambda([this] { ++pageChanges; });
  }
  float X() const { return pager->Content()->AnchoredPosition().x; }
  // Drags from x0 to x1 at the screen's middle height over the given frames.
  void Drag(float x0, float x1, int frames, bool release = true) {
    Vanto::UIPointer e;
    e.pressPosition = e.position = {x0, 568};
    pager->OnBeginDrag(e);
    for (int f = 1; f <= frames; ++f) {
      Vanto::Vector2 prev = e.position;
      // Each position is worked out from the start point, not summed, so rounding does not build
      // up. From 300 to 230 in 6 frames is a step of about -11.7 each time.
      e.position = {x0 + (x1 - x0) * float(f) / float(frames), 568};
      e.delta = e.position - prev;
      pager->OnDrag(e);
      t.Step();
    }
    // Without the release the drag stays open, which lets a test end it some other way or carry it
    // on with its own events.
    if (release) pager->OnEndDrag(e);
  }
  float Y() const { return pager->Content()->AnchoredPosition().y; }
  // Drags from y0 to y1 at the screen's middle over the given frames.
  void DragUp(float y0, float y1, int frames) {
    Vanto::UIPointer e;
    e.pressPosition = e.position = {320, y0};
    pager->OnBeginDrag(e);
    for (int f = 1; f <= frames; ++f) {
      Vanto::Vector2 prev = e.position;
      e.position = {320, y0 + (y1 - y0) * float(f) / float(frames)};
      e.delta = e.position - prev;
      pager->OnDrag(e);
      t.Step();
    }
    pager->OnEndDrag(e);
  }
  void Settle() {
    // The limit of 200 frames keeps an easing that never ends from hanging the test; the position
    // check that follows would then fail.
    for (int i = 0; i < 200 && pager->isEasing(); ++i) t.Step();
  }
  KDPageView* pager = nullptr;
  int scrollOvers = 0, pageChanges = 0;
};

}  // namespace

TEST(KDPageView, FirstLayoutInitialisesOnPageZeroAndInitClampsThePage) {
  PagerApp a(3);
  EXPECT_FALSE(a.pager->autoInit);
  // Despite its name, totalPage is the index of the last page: 2 for three pages.
  EXPECT_EQ(a.pager->totalPage(), 2);
  EXPECT_EQ(a.pager->currentPage(), 0);
  // 7 is past the end and is clamped to 2, which puts the content at -400 * 2 = -800. Init jumps
  // there and does not count as a page change.
  a.pager->Init(7);
  EXPECT_EQ(a.pager->currentPage(), 2);
  EXPECT_FLOAT_EQ(a.X(), -800);
  EXPECT_EQ(a.pageChanges, 0);
  a.pager->NextPage();
  EXPECT_EQ(a.pager->currentPage(), 2);
  a.pager->Init(0);
  a.pager->PrevPage();
  // Asking for the page already shown, even with easing, starts no movement and raises no event.
  a.pager->GotoPage(0, true);
  EXPECT_EQ(a.pager->currentPage(), 0);
  EXPECT_EQ(a.pageChanges, 0);
  EXPECT_FALSE(a.pager->isEasing());
}

TEST(KDPageView, ReleaseTurnsThePageByFlickOrByHalfAPage) {
  struct Case {
    const char* name;
    int from;
    float x0, x1;
    int frames;
    int to;
  };
  const Case cases[] = {
      {"quick flick left", 2, 300, 230, 6, 3},
      {"quick flick right", 2, 300, 370, 6, 1},
      {"quick flick on the last page", 4, 300, 230, 6, 4},
      {"slow drag past half a page", 2, 450, 200, 30, 3},
      {"slow drag short of half a page", 2, 400, 250, 30, 2},
      {"short quick move", 2, 300, 260, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagerApp a;
    a.pager->Init(c.from);
    // Half a page is 200. The slow drag of 250 passes it and turns, the one of 150 does not. A
    // quick move of 70 in 6 frames turns as well, but one of 40 is too short.
    a.Drag(c.x0, c.x1, c.frames);
    EXPECT_EQ(a.pager->currentPage(), c.to);
    EXPECT_FALSE(a.pager->isDragging());
    a.Settle();
    // Whatever the decision, the content comes to rest exactly on the page, announced once.
    EXPECT_FLOAT_EQ(a.X(), -400.0f * float(c.to));
    // This holds also when the page stays the same: the content still eases back and reports its
    // rest once.
    EXPECT_EQ(a.scrollOvers, 1);
    a.t.Step(5);
    EXPECT_EQ(a.scrollOvers, 1);
  }
}

// Vertical pages read downwards: pushing the content up brings the next page, down the previous.
TEST(KDPageView, AVerticalPagerTurnsDownwardsWhenPushedUp) {
  struct Case {
    const char* name;
    float y0, y1;
    int frames;
    int to;
  } cases[] = {
      {"quick flick up", 500, 570, 6, 3},
      {"quick flick down", 600, 530, 6, 1},
      {"slow push up past half a page", 400, 580, 30, 3},
      {"slow pull down past half a page", 650, 470, 30, 1},
      {"slow push up short of half a page", 500, 600, 30, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagerApp a(5, true);
    a.pager->Init(2);
    EXPECT_FLOAT_EQ(a.Y(), 600) << "page 2 lies two pages below the first";
    // Half a page is 150 here, so the slow moves of 180 turn and the one of 100 falls back to page
    // 2.
    a.DragUp(c.y0, c.y1, c.frames);
    EXPECT_EQ(a.pager->currentPage(), c.to);
    a.Settle();
    EXPECT_FLOAT_EQ(a.Y(), 300.0f * float(c.to));
    EXPECT_FLOAT_EQ(a.pager->Content()->AnchoredPosition().x, 0) << "no sideways drift";
  }
}

TEST(KDPageView, TwoFingersAndOutsideDragsDoNotMoveTheContent) {
  PagerApp a;
  a.pager->Init(1);
  // Both touches are near the corner, outside the pager (x 120 to 520, y 418 to 718). It is their
  // number that blocks the drag.
  a.t.platform().TouchDown(0, {10, 10});
  a.t.platform().TouchDown(1, {20, 10});
  a.t.Step();
  a.Drag(400, 100, 10, false);
  EXPECT_FALSE(a.pager->isDragging());
  EXPECT_FLOAT_EQ(a.X(), -400);
  a.t.platform().TouchUp(0);
  a.t.platform().TouchUp(1);
  a.t.Step(2);  // lifted fingers count until the frame after

  a.pager->dragEnableOutSide = false;
  a.Drag(400, 350, 5, false);
  float moved = a.X();
  EXPECT_LT(moved, -400);
  a.pager->OnPointerExit();
  Vanto::UIPointer e;
  e.pressPosition = {400, 568};
  e.position = {100, 568};
  // Carries on the open drag from 350 to 100, hence -250. Since the pointer has left, the content
  // must not follow.
  e.delta = {-250, 0};
  a.pager->OnDrag(e);
  a.t.Step();
  EXPECT_FLOAT_EQ(a.X(), moved);
}

TEST(KDPageView, TappingADotEasesToItsPageAndSelectsIt) {
  PagerApp a(5);
  Vanto::Stagebit* dotsGo = Vanto::Stagebit::CreateWith<Vanto::RectTransform>("Dots", a.Canvas().GetStagebit()->GetTransform());
  auto* dots = dotsGo->AddComponent<KDPageIndicator>();
  dots->defaultState = Vanto::Sprite::Create(nullptr, {0, 0, 20, 20});
  dots->selectedState = Vanto::Sprite::Create(nullptr, {0, 0, 24, 24});
  dots->space = 10;
  a.pager->pageIndicator = dots;
  // The pager was already on page 0 from its first layout. Calling Init again with the indicator
  // set is what builds the dots, so the order of these two lines matters.
  a.pager->Init(0);
  Vanto::Transform* row = dotsGo->GetTransform();
  ASSERT_EQ(row->ChildCount(), 5);
  auto dot = [&](int i) { return row->GetChild(i)->GetStagebit(); };
  auto* first = dynamic_cast<Vanto::RectTransform*>(row->GetChild(0));
  EXPECT_FLOAT_EQ(first->AnchoredPosition().x, -60);  // (20 + 10) * 2 to the left of centre
  // The dot takes its size from the default sprite, 20, even though it is the selected one and
  // shows the 24-wide picture.
  EXPECT_FLOAT_EQ(first->SizeDelta().x, 20);
  EXPECT_EQ(dot(0)->GetComponent<Vanto::Image>()->GetSprite(), dots->selectedState);

  auto tap = UITest::Pointer();
  dot(3)->GetComponent<KDEventTriggerListener>()->OnPointerClick(tap);
  EXPECT_EQ(a.pager->currentPage(), 3);
  EXPECT_EQ(a.pageChanges, 1);
  // Despite its name, prevPage already holds the newly selected page at this point.
  EXPECT_EQ(dots->prevPage(), 3);
  EXPECT_EQ(dot(3)->GetComponent<Vanto::Image>()->GetSprite(), dots->selectedState);
  EXPECT_EQ(dot(0)->GetComponent<Vanto::Image>()->GetSprite(), dots->defaultState);
  EXPECT_TRUE(a.pager->isEasing());
  a.Settle();
  EXPECT_FLOAT_EQ(a.X(), -1200);
  EXPECT_EQ(a.scrollOvers, 1);
}

TEST(KDPageView, LosingFocusEndsADragInProgress) {
  PagerApp a;
  a.pager->Init(2);
  a.Drag(450, 200, 30, false);
  ASSERT_TRUE(a.pager->isDragging());
  // Treated like a release: the drag covered 250, more than half a page, so page 2 turns to 3.
  a.pager->OnApplicationFocus(false);
  EXPECT_FALSE(a.pager->isDragging());
  EXPECT_EQ(a.pager->currentPage(), 3);
}
