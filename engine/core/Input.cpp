/*
 * Answers input queries from the running app's InputState and turns tracked fingers into a list of
 * touches. The queries read that state afresh on each call; with no app they see a default one.
 * PublishTouches works only on its arguments and advances the fingers as it reports them, so a
 * second call in the same frame would lose the Began phase and any finger that had ended.
 */
#include "engine/core/Input.h"

#include "engine/core/App.h"
#include "engine/core/Errors.h"

namespace Vanto {
namespace {

const InputState& S() {
  static const InputState none{};
  App* app = App::Current();
  return app ? app->GetInput() : none;
}

bool MultiTouch() {
  App* app = App::Current();
  return !app || app->MultiTouch();
}

}  // namespace

// GetTouch checks its index against this count, so with multi-touch off and three fingers down
// only index 0 is accepted.
int Input::TouchCount() {
  int n = int(S().touches.size());
  return MultiTouch() ? n : (n > 0 ? 1 : 0);
}

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= TouchCount())
    throw IndexError("Touch index " + std::to_string(index) + " out of range (" + std::to_string(TouchCount()) + " touches).");
  return S().touches[std::size_t(index)];
}

bool Input::TouchSupported() { return S().touchSupported; }
bool Input::MousePresent() { return S().mousePresent; }
Vector3 Input::MousePosition() { return Vector3(S().mousePosition); }

// The range test comes before the cast, which would turn -1 into a huge index.
bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().mouseHeld[std::size_t(b)]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().mouseDown[std::size_t(b)]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().mouseUp[std::size_t(b)]; }
Vector2 Input::MouseScrollDelta() { return S().mouseScrollDelta; }

bool Input::GetKey(KeyCode k) { return S().keysHeld.count(int(k)) != 0; }
bool Input::GetKeyDown(KeyCode k) { return S().keysDown.count(int(k)) != 0; }
bool Input::GetKeyUp(KeyCode k) { return S().keysUp.count(int(k)) != 0; }

// Opposite directions cancel (Right and A give 1 - 1 = 0), and two keys for one direction count
// once, so the result is -1, 0 or 1.
float Input::GetAxisRaw(std::string_view axis) {
  if (axis == "Horizontal")
    return float(GetKey(KeyCode::RightArrow) || GetKey(KeyCode::D)) - float(GetKey(KeyCode::LeftArrow) || GetKey(KeyCode::A));
  if (axis == "Vertical")
    return float(GetKey(KeyCode::UpArrow) || GetKey(KeyCode::W)) - float(GetKey(KeyCode::DownArrow) || GetKey(KeyCode::S));
  throw ArgumentError("Unknown input axis \"" + std::string(axis) + "\".");
}

bool Input::GetButtonDown(std::string_view button) {
  if (button == "Submit") return GetKeyDown(KeyCode::Return) || GetKeyDown(KeyCode::Space);
  if (button == "Cancel") return GetKeyDown(KeyCode::Escape);
  throw ArgumentError("Unknown input button \"" + std::string(button) + "\".");
}

bool Input::MultiTouchEnabled() { return MultiTouch(); }
void Input::MultiTouchEnabled(bool on) { App::Require().MultiTouch(on); }

void PublishTouches(std::map<int, TrackedFinger>& fingers, float frameDelta, bool dropPressFrameMoves, std::vector<Touch>& out) {
  out.clear();
  for (auto it = fingers.begin(); it != fingers.end();) {
    TrackedFinger& f = it->second;
    Touch& t = f.touch;
    Vector2 prev = t.position;
    t.deltaTime = frameDelta;
    // Began is tested first: a finger that pressed and lifted before this call shows Began now and
    // Ended in the next call.
    if (f.began) {
      t.phase = TouchPhase::Began;
      t.deltaPosition = {};
      f.began = false;
      // For a press at (10, 10) with target (14, 10), this discards the move; otherwise the next
      // call reports a delta of (4, 0).
      if (dropPressFrameMoves) f.target = t.position;
    } else if (f.cancelled) {
      t.phase = TouchPhase::Canceled;
    } else {
      t.position = t.rawPosition = f.target;
      t.deltaPosition = t.position - prev;
      // Lifting outranks movement, so an Ended touch can still carry a last delta.
      t.phase = f.lifting ? TouchPhase::Ended : t.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    out.push_back(t);
    bool gone = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    it = gone ? fingers.erase(it) : std::next(it);
  }
}

}  // namespace Vanto
