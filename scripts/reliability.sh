#!/usr/bin/env bash
# The long forms of the save harnesses: 1,000 kills during saves and 10,000 damaged saves.
# Their short forms run with the suite (ctest -L harness).
#
#   scripts/reliability.sh [KILLS] [MUTATIONS]
#   SAVE_DIR=/some/disk/folder scripts/reliability.sh   (the kills need a real disk to mean much)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TEST_BUILD_DIR:-$here/build/debug}
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target kill_during_save damaged_saves >/dev/null
export VANTO_LOG_QUIET=1
dir=${SAVE_DIR:-$build/kill-during-save}
echo "# kill during save (saves in $dir)"
"$build/tests/harness/kill_during_save" --kills "${1:-1000}" --dir "$dir"
rm -rf "$dir"
echo "# damaged saves"
"$build/tests/harness/damaged_saves" --mutations "${2:-10000}"
