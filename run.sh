#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the game. Without a display the game
# runs headless for a few seconds and says so. Extra arguments go to lwgame.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"
build=${RUN_BUILD_DIR:-$here/build/release}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTO_BUILD_TESTS=OFF -DVANTO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target lwgame
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shot="$build/lwgame-headless.png"
  echo "No display: running the game headless for 300 frames (screenshot: $shot)."
  exec "$build/app/lwgame" --headless --frames 300 --screenshot "$shot" "$@"
fi
exec "$build/app/lwgame" "$@"
