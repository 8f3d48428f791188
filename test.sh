#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests with CTest.
# Extra arguments go to ctest (e.g. ./test.sh -L engine).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"
build=${TEST_BUILD_DIR:-$here/build/debug}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTO_BUILD_BENCH=ON
cmake --build "$build" -j "$(nproc)"
cd "$build"
# Headless and quiet; the leak checker (sanitizer builds) ignores library caches.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VANTO_LOG_QUIET=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"
