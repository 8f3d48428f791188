// Plays a solution script against the running game: each input goes through the platform's
// touches and the frame loop, as a player's finger would.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "game/play/SolutionScript.h"

namespace Vanto {
class NullPlatform;
class Component;
}

namespace Game {

// The finger and the clock the player drives.
class SolutionInput {
public:
  virtual ~SolutionInput() = default;
  virtual void Press(Vanto::Vector2 at) = 0;
  virtual void Move(Vanto::Vector2 to) = 0;
  virtual void Release() = 0;
  virtual void Frames(int n) = 0;
};

// One finger on the headless platform; `step` runs frames of the app.
class NullPlatformInput : public SolutionInput {
public:
  NullPlatformInput(Vanto::NullPlatform& platform, std::function<void(int)> step)
      : platform_(platform), step_(std::move(step)) {}
  void Press(Vanto::Vector2 at) override;
  void Move(Vanto::Vector2 to) override;
  void Release() override;
  void Frames(int n) override { step_(n); }

private:
  Vanto::NullPlatform& platform_;
  std::function<void(int)> step_;
};

class SolutionPlayer {
public:
  static constexpr int FramesPerSecond = 60;

  explicit SolutionPlayer(SolutionInput& input) : in_(input) {}

  // Plays every step; empty when the script reached its win, else what went wrong, naming the
  // script's line.
  std::string Play(const SolutionScript& script);
  // Closes the guide panel when it shows (the first level start); true when it did.
  bool CloseGuide();
  // On the card book: turns to the level's page, selects its card, starts it, and waits for the
  // level's scene. Empty on success, else what went wrong.
  std::string StartFromCardBook(const std::string& levelID);
  // Taps a UI object at its rectangle's centre; false when it is not on screen.
  bool TapUI(const Vanto::Component* onObject);
  // Steps frames until the active scene is `scene`, for at most `seconds`.
  bool WaitForScene(const std::string& scene, float seconds = 10.f);

  // Where a target is on the screen now; empty with the reason when it cannot be found.
  static std::optional<Vanto::Vector2> ScreenOf(const SolutionTarget& target, std::string* why);

private:
  std::string step(const SolutionStep& s);
  void tap(Vanto::Vector2 at);
  // Moves the pressed finger from one point to another, a frame a step.
  void glide(Vanto::Vector2 from, Vanto::Vector2 to, int steps);
  // Steps frames until `done` holds, for at most `seconds`; whether it held.
  bool waitFor(const std::function<bool()>& done, float seconds);
  static int frames(float seconds);

  SolutionInput& in_;
};

}  // namespace Game
