// What the fuzz targets share: a quiet headless app over a writable copy of the game's content,
// made once per process, and the rule for exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/TestApp.h"

namespace VantoFuzz {

// The app of this process, over a copy of the game's content (inputs are written into it).
VantoTest::TestApp& GameApp();
// Writes bytes to a file below the copy's root.
void WriteContent(const std::string& relative, const std::uint8_t* data, std::size_t size);
// Drops the log captured while running one input.
void EndInput();

}  // namespace VantoFuzz

// The documented failures of a loader are these exceptions; anything else (a library's own
// exception, a standard one) escapes and stops the run, as a crash does.
#define VANTO_FUZZ_EXPECTED_FAILURES(body)    \
  try {                                       \
    body;                                     \
  } catch (const Vanto::FormatError&) {       \
  } catch (const Vanto::ArgumentError&) {     \
  }
