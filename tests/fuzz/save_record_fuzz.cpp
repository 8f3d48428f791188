// The save's text after decryption. A text that reads must write back to a text that reads to
// the same record.
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Errors.h"
#include "game/launch/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Game::UserData d;
  try {
    d = Game::UserData::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Vanto::FormatError&) {
    return 0;
  }
  const std::string once = d.ToJson();
  const std::string twice = Game::UserData::FromJson(once).ToJson();
  if (once != twice) std::abort();
  return 0;
}
