/*
 * Plays scripted touches, mouse buttons and keys into the engine's input state without a real
 * device. The input calls only record what should happen; PollEvents hands it over, once per call.
 * Within a poll, keys go first, then touches, then the mouse, which may copy the first touch and
 * so depends on the touches being published already.
 */
#include "engine/platform/null/NullPlatform.h"

namespace Vanto {

NullPlatform::NullPlatform() : NullPlatform(Options{}) {}

NullPlatform::NullPlatform(Options options)
    : content_(options.contentRoot.empty() ? DirectoryContent::DefaultRoot() : options.contentRoot),
      device_(options.device),
      frameDelta_(options.frameDelta) {}

void NullPlatform::TouchDown(int fingerId, Vector2 position, TouchType type) {
  Finger f;
  f.touch.fingerId = fingerId;
  // Position and target start equal, so a new finger has no movement until TouchMove changes the
  // target.
  f.touch.position = f.touch.rawPosition = position;
  f.touch.type = type;
  f.target = position;
  fingers_[fingerId] = f;
}

void NullPlatform::TouchMove(int fingerId, Vector2 position) {
  auto it = fingers_.find(fingerId);
  // Only the target is stored: moves to 20 and then 35 between two polls leave just 35. An unknown
  // finger is ignored.
  if (it != fingers_.end()) it->second.target = position;
}

void NullPlatform::TouchUp(int fingerId) {
  auto it = fingers_.find(fingerId);
  // Only flagged here; the finger stays in the map so that the next poll can still publish it.
  if (it != fingers_.end()) it->second.lifting = true;
}

void NullPlatform::TouchCancel(int fingerId) {
  auto it = fingers_.find(fingerId);
  if (it != fingers_.end()) it->second.cancelled = true;
}

void NullPlatform::MouseDown(int button) {
  // Held lasts until MouseUp, while the down mark lasts for one poll. PollEvents publishes buttons
  // 0 to 2.
  mouseHeld_[std::size_t(button)] = true;
  mouseDown_[std::size_t(button)] = true;
}

void NullPlatform::MouseUp(int button) {
  mouseHeld_[std::size_t(button)] = false;
  mouseUp_[std::size_t(button)] = true;
}

void NullPlatform::KeyDown(KeyCode key) { keyEvents_.emplace_back(key, true); }
void NullPlatform::KeyUp(KeyCode key) { keyEvents_.emplace_back(key, false); }
void NullPlatform::TapKey(KeyCode key) {
  keyEvents_.emplace_back(key, true);
  releaseNext_.push_back(key);
}

void NullPlatform::PollEvents(InputState& input, AppNotifications& notes) {
  // Copied and then reset, so each pending notification is delivered once.
  notes = pending_;
  pending_ = {};
  input.touchSupported = device_.touchSupported;
  input.mousePresent = true;

  // Keys released a frame after a tap.
  for (KeyCode k : releaseNext_) input.ReleaseKey(k);
  releaseNext_.clear();
  std::vector<KeyCode> tapped;
  while (!keyEvents_.empty()) {
    auto [key, down] = keyEvents_.front();
    keyEvents_.pop_front();
    if (down) input.PressKey(key);
    else input.ReleaseKey(key);
  }

  PublishTouches(fingers_, frameDelta_, true, input.touches);

  if (mirror_ && !input.touches.empty()) {
    const Touch& first = input.touches.front();
    input.mousePosition = first.position;
    // Still the value from the previous poll, so it must be read before being overwritten. Held
    // going false to true gives one down, true to false one up.
    bool wasHeld = input.mouseHeld[0];
    bool held = first.phase != TouchPhase::Ended && first.phase != TouchPhase::Canceled;
    input.mouseHeld[0] = held;
    input.mouseDown[0] = held && !wasHeld;
    input.mouseUp[0] = !held && wasHeld;
  } else {
    input.mousePosition = mousePosition_;
    for (std::size_t b = 0; b < 3; ++b) {
      input.mouseHeld[b] = mouseHeld_[b];
      input.mouseDown[b] = mouseDown_[b];
      input.mouseUp[b] = mouseUp_[b];
    }
  }
  // Cleared in both branches, so button edges recorded while a touch drives the mouse are dropped,
  // not delayed.
  mouseDown_ = {};
  mouseUp_ = {};
  input.mouseScrollDelta = scroll_;
  scroll_ = {};
}

}  // namespace Vanto
