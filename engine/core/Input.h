// The input state of one frame, filled by the platform, and the static reads scripts use.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"

namespace Vanto {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class TouchType { Direct, Indirect, Stylus };

struct Touch {
  int fingerId = 0;
  Vector2 position{};       // pixels, origin bottom-left
  Vector2 rawPosition{};
  Vector2 deltaPosition{};
  float deltaTime = 0;
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
  TouchType type = TouchType::Direct;
  float pressure = 1;
};

enum class KeyCode {
  None, Escape, Return, Space, Backspace, Tab, UpArrow, DownArrow, LeftArrow, RightArrow,
  F11, F12, A, D, S, W
};

struct InputState {
  std::vector<Touch> touches;
  bool touchSupported = false;
  bool mousePresent = true;
  Vector2 mousePosition{};  // pixels, origin bottom-left
  std::array<bool, 3> mouseHeld{};
  std::array<bool, 3> mouseDown{};
  std::array<bool, 3> mouseUp{};
  Vector2 mouseScrollDelta{};
  std::unordered_set<int> keysHeld, keysDown, keysUp;

  void PressKey(KeyCode k) {
    keysDown.insert(int(k));
    keysHeld.insert(int(k));
  }
  void ReleaseKey(KeyCode k) {
    keysHeld.erase(int(k));
    keysUp.insert(int(k));
  }
  // Clears what lasts one frame only (downs, ups, wheel), keeping held keys and buttons.
  void ClearFrameEdges() {
    keysDown.clear();
    keysUp.clear();
    mouseDown = {};
    mouseUp = {};
    mouseScrollDelta = {};
  }
};

// A finger as a platform tracks it between its events and the frame's touches.
struct TrackedFinger {
  Touch touch;
  Vector2 target;  // where its next frame puts it
  bool began = true, lifting = false, cancelled = false;
};

// The frame's touches from the tracked fingers: Began in the frame of the press, then Moved or
// Stationary, Ended in the frame of the release (a press and release in one frame still shows
// Began, then Ended), Canceled when cancelled; ended and cancelled fingers are dropped. With
// `dropPressFrameMoves`, a move that came in the frame of the press is dropped: the finger
// stays where it was pressed until its next move.
void PublishTouches(std::map<int, TrackedFinger>& fingers, float frameDelta, bool dropPressFrameMoves, std::vector<Touch>& out);

class Input {
public:
  static int TouchCount();
  static Touch GetTouch(int index);
  static bool TouchSupported();
  static bool MousePresent();
  static Vector3 MousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 MouseScrollDelta();
  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetKeyUp(KeyCode k);
  // "Horizontal" and "Vertical" from the arrow keys (and WASD): -1, 0 or 1.
  static float GetAxisRaw(std::string_view axis);
  // "Submit" (Return, Space) and "Cancel" (Escape).
  static bool GetButtonDown(std::string_view button);
  // With multi-touch off only the first touch is reported.
  static bool MultiTouchEnabled();
  static void MultiTouchEnabled(bool on);
};

}  // namespace Vanto
