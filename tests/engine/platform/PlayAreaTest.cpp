// A play area narrower than the screen: the bars beside it are one colour whatever the camera
// and the UI drew there, and the window platform keeps its smallest size and follows F11.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/platform/sdl/SdlPlatform.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

using VantoTest::At;
using VantoTest::Near;
using VantoTest::Rgb;

TEST(PlayArea, BarsCoverWhatIsDrawnPastItsEdgesAndGoWhenItIsUnset) {
  VantoTest::PixelApp p(300, 100);
  p.t.content().Write("Sprites/Red.svg", VantoTest::SolidSvg("#ff0000", 400, 400));
  // A half-height of 0.5 over 100 pixels makes one unit 100 pixels, so the sprite, 400 pixels wide
  // and centred, reaches past both sides of the 300-pixel screen.
  Vanto::Camera* cam = p.AddCamera(0.5f, Vanto::Color{0, 0, 1, 1});
  // The middle third; a red sprite wider than the screen.
  cam->ViewportRect({1.0f / 3, 0, 1.0f / 3, 1});
  p.AddSprite("Sprites/Red", {0, 0, 0});
  p.rs->PlayArea(Vanto::Rect{100, 0, 100, 100}, Vanto::Color{0, 1, 0, 1});
  Vanto::PixelImage img = p.Frame();
  // The area covers columns 100 to 199, so 99 and 200 are the bar pixels right beside it. A
  // tolerance of 0 allows no blending with the red there.
  for (int x : {0, 99, 200, 299}) EXPECT_TRUE(Near(At(img, x, 50), {0, 255, 0}, 0)) << "x " << x;
  for (int x : {100, 150, 199}) EXPECT_TRUE(Near(At(img, x, 50), {255, 0, 0})) << "x " << x;

  p.rs->PlayArea(std::nullopt, Vanto::Color::Black());
  // The camera gets the whole screen back as well, so the sprite can reach columns 0 and 299 once
  // no bar covers them.
  cam->ViewportRect({0, 0, 1, 1});
  img = p.Frame();
  EXPECT_TRUE(Near(At(img, 0, 50), {255, 0, 0}));
  EXPECT_TRUE(Near(At(img, 299, 50), {255, 0, 0}));
}

TEST(PlayArea, AnAreaOfTheWholeScreenOrMoreDrawsNoBar) {
  VantoTest::PixelApp p(100, 100);
  p.AddCamera(1, Vanto::Color{0, 0, 1, 1});
  // The area runs from -10 to 110 on both axes, past every side of the 100-pixel screen, so no
  // room is left for a bar. The corners must keep the camera's blue; green would be a bar.
  p.rs->PlayArea(Vanto::Rect{-10, -10, 120, 120}, Vanto::Color{0, 1, 0, 1});
  Vanto::PixelImage img = p.Frame();
  for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}}) EXPECT_TRUE(Near(At(img, x, y), {0, 0, 255}, 0));
  ASSERT_NE(p.rs, nullptr);
}

// A window on SDL's dummy video driver (or x11 under a virtual display): fullscreen is its display.
struct Window {
  std::unique_ptr<Vanto::SdlPlatform> platform;
  Window() {
    Vanto::SdlPlatform::Options o;
    o.contentRoot = VantoTest::GameContentRoot();
    o.vsync = false;
    platform = std::make_unique<Vanto::SdlPlatform>(o);
  }
  // The tests read the platform's own state, so the input and the notifications go into locals
  // that are dropped.
  void Poll() {
    Vanto::InputState input;
    Vanto::AppNotifications notes;
    platform->PollEvents(input, notes);
  }
  // Sends the key through SDL's own queue, which copies the event, and lets Poll take it out, so
  // the platform meets it as it would a real key press. The window id ties the event to this
  // window.
  void PressF11() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    e.key.windowID = SDL_GetWindowID(platform->Window());
    SDL_PushEvent(&e);
    Poll();
  }
};

TEST(SdlWindow, HasASmallestSizeAndF11SwitchesFullscreenAndBackWithTheScreenSize) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!driver || (std::string(driver) != "dummy" && std::string(driver) != "x11")) GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy or x11, so no window shows on a desktop";
  Window w;
  if (!w.platform->Ok()) GTEST_SKIP() << "no window on this machine";
  int mw = 0, mh = 0;
  SDL_GetWindowMinimumSize(w.platform->Window(), &mw, &mh);
  EXPECT_EQ(mw, 320);
  EXPECT_EQ(mh, 480);
  EXPECT_EQ(w.platform->Device().screenWidth, 540);
  EXPECT_EQ(w.platform->Device().screenHeight, 960);

  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(w.platform->Window()), &desktop), 0);
  w.PressF11();
  // The new size may arrive with a later event, so this polls up to 50 times, 20 ms apart, about
  // one second in all. Running out of tries is not an error here; the checks below then fail.
  for (int i = 0; i < 50 && w.platform->Device().screenWidth != desktop.w; ++i) {
    SDL_Delay(20);
    w.Poll();
  }
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit besides its own, so this
  // passes if either is set. The matching check after the second press needs both clear.
  EXPECT_NE(SDL_GetWindowFlags(w.platform->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_EQ(w.platform->Device().screenWidth, desktop.w);
  EXPECT_EQ(w.platform->Device().screenHeight, desktop.h);
  EXPECT_EQ(w.platform->Device().safeArea, (Vanto::Rect{0, 0, float(desktop.w), float(desktop.h)}));

  // Leaving fullscreen must also bring back the starting size, 540 x 960, and not keep the
  // display's.
  w.PressF11();
  // A real display answers a moment later.
  for (int i = 0; i < 50 && w.platform->Device().screenWidth != 540; ++i) {
    SDL_Delay(20);
    w.Poll();
  }
  EXPECT_EQ(SDL_GetWindowFlags(w.platform->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_EQ(w.platform->Device().screenWidth, 540);
  EXPECT_EQ(w.platform->Device().screenHeight, 960);
}

}  // namespace
