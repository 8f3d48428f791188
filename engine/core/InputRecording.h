// A run's input, frame by frame, as a short text a person can read and edit: recorded from a
// window or a headless run, replayed headless with the same time steps and the same seed, so a
// replay is the same run. The format is described in docs/recordings.md.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Input.h"

namespace Vanto {

class World;

struct RecordedFrame {
  std::int64_t frame = 0;
  std::optional<float> delta;  // none: the recording's default
  std::vector<Touch> touches;  // exactly the frame's touches
  std::optional<Vector2> mousePosition;
  std::array<bool, 3> mouseHeld{}, mouseDown{}, mouseUp{};
  bool mouseChanged = false;
  Vector2 scroll{};
  std::vector<int> keysDown, keysUp;
  std::optional<bool> focus, pause;
  bool quit = false;
  std::optional<std::uint64_t> checksum;

  bool Empty() const;
};

class RecordingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct InputRecording {
  std::uint64_t seed = 1;
  int width = 540, height = 960;
  bool touch = false;  // a touch device (fingers) rather than a mouse
  std::string scene;  // the first scene
  float delta = 1.0f / 60.0f;
  std::int64_t frames = 0;  // how many frames the run had
  std::vector<RecordedFrame> events;  // frames with something in them, in order

  std::string ToText() const;
  // Throws RecordingError naming the file's line.
  static InputRecording Parse(std::string_view text, const std::string& name);
  static InputRecording Load(const std::string& file);
  void Save(const std::string& file) const;
};

// A digest of the running world (active objects' names and positions), for telling where a
// replay went another way than its recording.
std::uint64_t WorldChecksum(World& world);

class InputRecorder : public FrameHook {
public:
  // `checksumEvery` > 0: every that many frames the world's digest is recorded.
  explicit InputRecorder(App& app, int checksumEvery = 0);
  float FrameDelta(std::int64_t frame, float measured) override;
  void FrameInput(std::int64_t frame, InputState& input, AppNotifications& notes) override;
  // The recording so far (frames: the last frame seen).
  InputRecording& Recording() { return rec_; }

private:
  App& app_;
  int checksumEvery_;
  InputRecording rec_;
  float delta_ = 0;
  Vector2 mouse_{};
  std::array<bool, 3> held_{};
};

class InputReplayer : public FrameHook {
public:
  InputReplayer(App& app, const InputRecording& recording);
  float FrameDelta(std::int64_t frame, float measured) override;
  void FrameInput(std::int64_t frame, InputState& input, AppNotifications& notes) override;
  // The first frame whose digest differs from the recorded one, as a message; empty while none.
  const std::string& Divergence() const { return divergence_; }
  bool Finished(std::int64_t frame) const { return frame >= rec_.frames; }

private:
  App& app_;
  const InputRecording& rec_;
  std::size_t next_ = 0;
  std::vector<Touch> last_;
  Vector2 mouse_{};
  std::array<bool, 3> held_{};
  std::string divergence_;
};

}  // namespace Vanto
