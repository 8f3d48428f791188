// What the input modules read of the device: touches, mouse, navigation axes and buttons. The
// default reads the platform's input state of this frame; tests and tools may put another in
// front of a module.
#pragma once

#include <string_view>

#include "engine/core/Input.h"

namespace Vanto {

class InputProvider {
public:
  virtual ~InputProvider() = default;

  virtual bool TouchSupported() const { return Input::TouchSupported(); }
  virtual int TouchCount() const { return Input::TouchCount(); }
  virtual Touch GetTouch(int index) const { return Input::GetTouch(index); }
  virtual bool MousePresent() const { return Input::MousePresent(); }
  virtual Vector2 MousePosition() const { return Input::MousePosition().XY(); }
  virtual Vector2 MouseScrollDelta() const { return Input::MouseScrollDelta(); }
  virtual bool GetMouseButton(int button) const { return Input::GetMouseButton(button); }
  virtual bool GetMouseButtonDown(int button) const { return Input::GetMouseButtonDown(button); }
  virtual bool GetMouseButtonUp(int button) const { return Input::GetMouseButtonUp(button); }
  virtual float GetAxisRaw(std::string_view axis) const { return Input::GetAxisRaw(axis); }
  virtual bool GetButtonDown(std::string_view button) const { return Input::GetButtonDown(button); }

  // The provider backed by the platform.
  static InputProvider& Platform();
};

}  // namespace Vanto
