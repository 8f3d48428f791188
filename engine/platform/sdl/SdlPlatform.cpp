/*
 * Puts the engine on a desktop or mobile screen through SDL: it opens a window with a renderer,
 * describes the device to the engine, turns SDL events into engine input and paces the frames. The
 * constructor stops at the first step that fails, and Attach lends the renderer to the app's
 * render system only when there is one. PollEvents drains SDL's queue into the finger table and
 * the mouse state, then publishes them as one frame of input. The focus and minimised flags it
 * keeps decide how long WaitForNextFrame sleeps. The screen size kept by UpdateScreenSize is the
 * basis for converting positions to pixels, with y pointing up.
 */
#include "engine/platform/sdl/SdlPlatform.h"

#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace Vanto {
namespace {

// Keys without an entry become None, which PollEvents drops. Android's back button counts as
// Escape and the keypad's Enter as Return, so the app cannot tell these pairs apart.
KeyCode MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_F11: return KeyCode::F11;
    case SDLK_F12: return KeyCode::F12;
    case SDLK_a: return KeyCode::A;
    case SDLK_d: return KeyCode::D;
    case SDLK_s: return KeyCode::S;
    case SDLK_w: return KeyCode::W;
    default: return KeyCode::None;
  }
}

// The left mouse button plays a finger under this id. FingerSlot looks for ids in the same table,
// so a real finger landing meanwhile gets 1.
constexpr int kMouseFinger = 0;

}  // namespace

// Lays the settings over the values already held: a key that is absent or of the wrong type leaves
// its option as it was.
void SdlPlatform::Options::ApplySettings(const std::string& text) {
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and so takes the error path below.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    Debug::LogError("Settings are not a JSON object; using the defaults.");
    return;
  }
  auto str = [&](const char* key, std::string& out) {
    if (j.contains(key) && j[key].is_string()) out = j[key].get<std::string>();
  };
  // Sizes must be whole and positive: 0, -5 or 1280.5 leaves the option unchanged.
  auto num = [&](const char* key, int& out) {
    if (j.contains(key) && j[key].is_number_integer() && j[key].get<int>() > 0) out = j[key].get<int>();
  };
  str("windowTitle", title);
  str("language", language);
  str("packageIdentifier", packageIdentifier);
  str("organisation", organisation);
  str("application", application);
  str("windowIcon", icon);
  if (j.contains("fullscreen") && j["fullscreen"].is_boolean()) fullscreen = j["fullscreen"].get<bool>();
  num("windowWidth", width);
  num("windowHeight", height);
  if (j.contains("vsync") && j["vsync"].is_boolean()) vsync = j["vsync"].get<bool>();
  if (j.contains("safeAreaInsets")) {
    const auto& a = j["safeAreaInsets"];
    // All four insets are taken or none. Negative ones count as 0, so [0, -5, 0, 20] is kept as 0,
    // 0, 0, 20.
    if (a.is_array() && a.size() == 4 && std::all_of(a.begin(), a.end(), [](auto& v) { return v.is_number_integer(); }))
      for (std::size_t i = 0; i < 4; ++i) safeAreaInsets[i] = std::max(0, a[i].get<int>());
    else
      Debug::LogError("Settings: \"safeAreaInsets\" must be [left, top, right, bottom] in whole pixels; ignored.");
  }
}

// A directory given explicitly is used as it stands; otherwise SDL names the user's folder for
// this organisation and application. The result is empty when SDL has none to offer.
std::string SdlPlatform::DataDirectory(const std::string& dataDir, const std::string& organisation,
                                       const std::string& application) {
  if (!dataDir.empty()) return dataDir;
  std::string path;
  if (char* pref = SDL_GetPrefPath(organisation.c_str(), application.c_str())) {
    path = pref;
    // SDL ends the path with a separator; without this, CacheDirectory would join it with a double
    // slash.
    if (!path.empty() && path.back() == '/') path.pop_back();
    SDL_free(pref);
  }
  return path;
}

// An unknown data directory stays unknown here, rather than turning into "/cache" at the root of
// the file system.
std::string SdlPlatform::CacheDirectory(const std::string& dataDirectory) {
  return dataDirectory.empty() ? std::string() : dataDirectory + "/cache";
}

// Takes the first locale the user prefers: language "pt" with country "BR" gives "pt-BR", without
// a country just "pt".
std::string SdlPlatform::PreferredLanguage() {
  std::string out = "en";
  if (SDL_Locale* l = SDL_GetPreferredLocales()) {
    if (l[0].language) {
      out = l[0].language;
      if (l[0].country) out += std::string("-") + l[0].country;
    }
    SDL_free(l);
  }
  return out;
}

SdlPlatform::SdlPlatform(Options options)
    : options_(std::move(options)), content_(options_.contentRoot.empty() ? DirectoryContent::DefaultRoot() : options_.contentRoot) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  // Were mouse presses also sent as fingers, the first click would set sawRealTouch_ and switch
  // PollEvents to touch input.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The back button then arrives as a key event, which MapKey turns into Escape, instead of
  // closing the activity.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Debug::LogError(std::string("No display: ") + SDL_GetError());
    return;
  }
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) {
    Debug::LogError(std::string("The window could not be opened: ") + SDL_GetError());
    return;
  }
  // Below this the title's buttons would be too small to hit.
  SDL_SetWindowMinimumSize(window_, std::max(1, options_.minWidth), std::max(1, options_.minHeight));
  SetIcon();
  Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  // The fallback draws in memory. It still asks for target textures, but not for vsync.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) {
    Debug::LogError(std::string("No renderer for the window: ") + SDL_GetError());
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  // Asks what the renderer really got, since vsync may be refused or the fallback used;
  // WaitForNextFrame relies on the answer.
  vsyncActive_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

  device_.language = options_.language.empty() ? PreferredLanguage() : options_.language;
  device_.packageIdentifier = options_.packageIdentifier;
  device_.persistentDataPath = DataDirectory(options_.dataDir, options_.organisation, options_.application);
  device_.cachePath = CacheDirectory(device_.persistentDataPath);
  device_.touchSupported = SDL_GetNumTouchDevices() > 0;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
  device_.isMobile = true;
#endif
  float ddpi = 0;
  // When SDL cannot tell the density, the device keeps the value it had.
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0) device_.dpi = ddpi;
  UpdateScreenSize();
  lastFrame_ = SDL_GetPerformanceCounter();
}

SdlPlatform::~SdlPlatform() {
  // The render system's device does not own the renderer; the App destroys systems first.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  // The window outlives the renderer that draws into it, and both go before the video subsystem
  // shuts down.
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlPlatform::Attach(App& app) {
  if (!renderer_) return;
  if (auto* rs = app.GetSystem<RenderSystem>()) rs->SetDevice(std::make_unique<SdlRenderDevice>(renderer_, false));
}

// Tries the PNG first and the SVG, drawn at 128 by 128, only when the PNG cannot be read or has no
// decoder. A PNG that fails to decode does not fall back to the SVG. Failure costs only a warning.
void SdlPlatform::SetIcon() {
  if (options_.icon.empty()) return;
  std::optional<PixelImage> image;
  std::string error = "no image codec";
  const ImageCodec& codec = GetImageCodec();
  if (auto png = content_.Read(options_.icon + ".png"); png && codec.decode) image = codec.decode(*png, error);
  else if (auto svg = content_.Read(options_.icon + ".svg"); svg && codec.decodeSvg) image = codec.decodeSvg(*svg, 128, 128, error);
  else error = "there is no " + options_.icon + ".png or .svg";
  if (!image || image->Empty()) {
    Debug::LogWarning("The window icon " + options_.icon + " could not be loaded: " + error);
    return;
  }
  // The surface borrows the image's pixels without copying, so the image must live until the
  // surface is freed.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image->rgba.data(), image->width, image->height, 32, image->width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    Debug::LogWarning(std::string("The window icon could not be made: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window_, surface);  // SDL keeps a copy
  SDL_FreeSurface(surface);
}

// Insets come as left, top, right, bottom, while the safe area starts at its lower left corner. A
// 1280 by 720 output with insets 40, 0, 40, 20 gives x 40, y 20, width 1200, height 700. The
// screen is never reported smaller than 1 by 1.
void SdlPlatform::UpdateScreenSize() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  device_.screenWidth = std::max(1, w);
  device_.screenHeight = std::max(1, h);
  auto [l, t, r, b] = options_.safeAreaInsets;
  device_.safeArea = {float(l), float(b), float(std::max(0, w - l - r)), float(std::max(0, h - t - b))};
}

// Window coordinates run downwards and may be coarser than pixels on a high-density display. In an
// 800 by 600 window with a 1600 by 1200 output, (100, 50) becomes (200, 1100).
Vector2 SdlPlatform::ToPixels(float x, float y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  float sx = float(device_.screenWidth) / float(std::max(1, ww)), sy = float(device_.screenHeight) / float(std::max(1, wh));
  return {x * sx, float(device_.screenHeight) - y * sy};
}

// Returns the engine's id for an SDL finger, or -1 for an unknown one when `create` is false.
int SdlPlatform::FingerSlot(SDL_TouchID t, SDL_FingerID f, bool create) {
  auto key = std::make_pair(t, f);
  if (auto it = fingerIds_.find(key); it != fingerIds_.end()) return it->second;
  if (!create) return -1;
  // The lowest id not in use, as devices number their fingers.
  int id = 0;
  // An id stays taken while fingers_ holds its entry, even if the finger has lifted. With 0 and 2
  // in the table, the new finger gets 1.
  for (bool used = true; used; ++id) {
    used = fingers_.count(id) != 0;
    if (!used) break;
  }
  // The id is reserved only once FingerDown fills its entry in fingers_, so that call must follow
  // before another slot is asked for.
  fingerIds_[key] = id;
  return id;
}

// Position and target start out equal, so no movement is pending; later motion events change only
// the target.
void SdlPlatform::FingerDown(int id, Vector2 pos, TouchType type) {
  Finger f;
  f.touch.fingerId = id;
  f.touch.position = f.touch.rawPosition = pos;
  f.touch.type = type;
  f.target = pos;
  fingers_[id] = f;
}

// The zero point is arbitrary, so only differences between two readings mean anything.
double SdlPlatform::NowSeconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

void SdlPlatform::ToggleFullscreen() {
  if (!window_) return;
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  // Noted before the switch, because a fullscreen window reports the display's size instead.
  if (!full) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Not every video driver (nor X11 without a window manager) gives the window its size back.
  if (full && windowedW_ > 0 && windowedH_ > 0) {
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  UpdateScreenSize();
}

void SdlPlatform::PollEvents(InputState& input, AppNotifications& notes) {
  double now = NowSeconds();
  // The first poll has no earlier one to measure from, so it assumes a sixtieth of a second.
  frameDelta_ = lastPoll_ < 0 ? 1.0f / 60.0f : float(now - lastPoll_);
  lastPoll_ = now;
  input.touchSupported = device_.touchSupported;
  input.mousePresent = true;
  Vector2 scroll{};
  // Edges are gathered apart from the held state, so a click pressed and released within one poll
  // still reports both, although the button ends up not held.
  std::array<bool, 3> downEdge{}, upEdge{};
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING: notes.quit = true; break;
      case SDL_APP_WILLENTERBACKGROUND: notes.pause = true; break;
      case SDL_APP_DIDENTERFOREGROUND: notes.pause = false; break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; notes.focus = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; notes.focus = false; break;
          case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; notes.pause = true; break;
          case SDL_WINDOWEVENT_RESTORED:
            // SDL also sends this event when a maximised window returns to normal, which must not
            // resume an app that was never paused.
            if (minimised_) notes.pause = false;
            minimised_ = false;
            UpdateScreenSize();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateScreenSize(); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN: {
        // A held F11 repeats and would flip the window back and forth. The key is still passed on
        // as input below.
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
        KeyCode k = MapKey(e.key.keysym.sym);
        if (k != KeyCode::None && !e.key.repeat) input.PressKey(k);
        break;
      }
      case SDL_KEYUP: {
        KeyCode k = MapKey(e.key.keysym.sym);
        if (k != KeyCode::None) input.ReleaseKey(k);
        break;
      }
      case SDL_MOUSEMOTION:
        // SDL makes these mouse events out of touches; the fingers arrive as events of their own,
        // so one tap would count twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        mousePosition_ = ToPixels(float(e.motion.x), float(e.motion.y));
        if (auto it = fingers_.find(kMouseFinger); it != fingers_.end() && mouseHeld_[0]) it->second.target = mousePosition_;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        // Extra buttons must leave here, as the mouse arrays have room for only three.
        if (b < 0) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        mousePosition_ = ToPixels(float(e.button.x), float(e.button.y));
        mouseHeld_[std::size_t(b)] = down;
        (down ? downEdge : upEdge)[std::size_t(b)] = true;
        // The left button acts as a touch only until a real finger has been seen. On release the
        // entry is just marked, so that PublishTouches can still report the end.
        if (b == 0 && !sawRealTouch_) {
          if (down) FingerDown(kMouseFinger, mousePosition_, TouchType::Indirect);
          else if (auto it = fingers_.find(kMouseFinger); it != fingers_.end()) it->second.lifting = true;
        }
        break;
      }
      case SDL_MOUSEWHEEL: scroll += {e.wheel.preciseX, e.wheel.preciseY}; break;
      case SDL_FINGERDOWN: {
        sawRealTouch_ = true;
        device_.touchSupported = true;
        int id = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, true);
        // SDL gives finger positions as fractions from the top left. On a 1280 by 720 screen,
        // (0.25, 0.1) becomes (320, 648).
        FingerDown(id, {e.tfinger.x * float(device_.screenWidth), (1 - e.tfinger.y) * float(device_.screenHeight)},
                   SDL_GetTouchDeviceType(e.tfinger.touchId) == SDL_TOUCH_DEVICE_DIRECT ? TouchType::Direct : TouchType::Indirect);
        break;
      }
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int id = FingerSlot(e.tfinger.touchId, e.tfinger.fingerId, false);
        auto it = fingers_.find(id);
        // An unknown finger has the id -1, which is never in the table, so its motion or lift is
        // ignored.
        if (it == fingers_.end()) break;
        it->second.target = {e.tfinger.x * float(device_.screenWidth), (1 - e.tfinger.y) * float(device_.screenHeight)};
        if (e.type == SDL_FINGERUP) {
          it->second.lifting = true;
          // SDL may use the same finger id for the next touch, so the link is cut at once while
          // the lifting entry waits to be published.
          fingerIds_.erase({e.tfinger.touchId, e.tfinger.fingerId});
        }
        break;
      }
      default: break;
    }
  }

  // Runs after the queue is empty, so several motions in one frame count as a single move to the
  // last position.
  PublishTouches(fingers_, frameDelta_, false, input.touches);

  if (sawRealTouch_) {
    // On a touch device the mouse mirrors the first touch.
    if (!input.touches.empty()) {
      const Touch& first = input.touches.front();
      // Edges come from comparing with the previous frame's value still in `input`: a new touch
      // gives a press, and an ended or cancelled one gives a release.
      bool wasHeld = input.mouseHeld[0];
      bool held = first.phase != TouchPhase::Ended && first.phase != TouchPhase::Canceled;
      input.mousePosition = first.position;
      input.mouseHeld[0] = held;
      input.mouseDown[0] = held && !wasHeld;
      input.mouseUp[0] = !held && wasHeld;
    } else {
      input.mouseHeld[0] = false;
    }
  } else {
    input.mousePosition = mousePosition_;
    for (std::size_t b = 0; b < 3; ++b) {
      input.mouseHeld[b] = mouseHeld_[b];
      input.mouseDown[b] = downEdge[b];
      input.mouseUp[b] = upEdge[b];
    }
  }
  input.mouseScrollDelta = scroll;
  // The output size is read every frame: a fullscreen switch may land after its own event.
  UpdateScreenSize();
}

void SdlPlatform::WaitForNextFrame() {
  // Minimised: nothing is drawn, so wait for events instead of spinning.
  if (minimised_) {
    // With a null event SDL leaves what arrives in the queue, so PollEvents still sees the one
    // that restores the window.
    SDL_WaitEventTimeout(nullptr, 100);
    lastFrame_ = SDL_GetPerformanceCounter();
    // Zero makes the next visible frame start its schedule from lastFrame_ rather than from a
    // deadline long past.
    deadline_ = 0;
    return;
  }
  // Frames keep to a schedule of deadlines one period apart, so the rate holds whether or not
  // the present waited for vsync: a frame that drew what the last one did presents nothing, and
  // a compositor need not block presents of a hidden or unfocused window. Unfocused windows run
  // at 20 fps.
  const double freq = double(SDL_GetPerformanceFrequency());
  const auto period = std::uint64_t((focused_ ? 1.0 / 60.0 : 1.0 / 20.0) * freq);
  const std::uint64_t now = SDL_GetPerformanceCounter();
  if (deadline_ == 0) deadline_ = lastFrame_;
  // Counting from the last deadline rather than from now keeps lateness from adding up: with
  // deadlines at 16.7 and 33.3 ms, a frame that comes at 20 waits 13.3 ms, not 16.7.
  deadline_ += period;
  // More than a frame behind (a slow frame, a stop in a debugger): the schedule starts again.
  if (now > deadline_ + period) deadline_ = now;
  // With vsync the sleep ends early, to leave the present its own wait for the display.
  const auto margin = std::uint64_t((vsyncActive_ && focused_ ? 0.004 : 0.0) * freq);
  // The values are unsigned, so the comparison must come before the subtraction. With 12.7 ms left
  // and a 4 ms margin, the delay is 8 ms, as the fraction is cut off.
  if (deadline_ > now + margin) SDL_Delay(Uint32(double(deadline_ - margin - now) * 1000.0 / freq));
  lastFrame_ = SDL_GetPerformanceCounter();
}

// Blocks until the box is answered and returns the index of the chosen button, or -1 when it was
// closed without one or could not be shown. The Return key picks the first button.
int ShowMessageBox(const std::string& title, const std::string& message, const std::vector<std::string>& buttons, bool error) {
  std::vector<SDL_MessageBoxButtonData> data;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    data.push_back({Uint32(i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0), int(i), buttons[i].c_str()});
  SDL_MessageBoxData box{};
  box.flags = error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  box.title = title.c_str();
  box.message = message.c_str();
  box.numbuttons = int(data.size());
  // The box only points at the button list and the callers' strings, so the list must be complete
  // by now and all must last through the call.
  box.buttons = data.data();
  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) {
    Debug::LogWarning("Message box \"" + title + "\" could not be shown: " + SDL_GetError());
    return -1;
  }
  return chosen;
}

// True means the system accepted the request, not that the page was opened.
bool SdlPlatform::OpenURL(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  Debug::LogWarning("The link " + url + " could not be opened: " + SDL_GetError());
  return false;
}

}  // namespace Vanto
