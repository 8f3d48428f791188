#!/usr/bin/env bash
# Takes the screens as they are now as the new reference pictures (tests/goldens): run it after
# a wanted change to the art or the layout, look at the pictures, and commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/debug}
cmake --build "$build" --target game_tests
(cd "$build" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VANTO_LOG_QUIET=1 VANTO_GOLDEN_REFRESH=1 \
  ./tests/game_tests --gtest_filter='GoldenShot.*')
git status --short tests/goldens
