#!/usr/bin/env bash
# Records the whole game (content/Solutions/WholeGame.txt) from a fresh data directory into
# tests/recordings/whole-game.rec, which the tests replay. Run it after changing a level, its
# solution or anything that moves what the game shows, then commit the new recording.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$here/build/debug/app/lwgame}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$game" --headless --data-dir "$data" --content "$here/content" --play "$here/content/Solutions/WholeGame.txt" \
  --record "$here/tests/recordings/whole-game.rec"
