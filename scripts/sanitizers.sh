#!/usr/bin/env bash
# The suite under the sanitizers: all of it under AddressSanitizer and UBSan (preset
# asan-ubsan), the tests of threaded code under ThreadSanitizer (preset tsan).
#
#   scripts/sanitizers.sh [asan|tsan|all]     (default all)
#   JOBS=2 scripts/sanitizers.sh asan
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
jobs=${JOBS:-$(nproc)}
"$here/scripts/install-deps.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VANTO_LOG_QUIET=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
cd "$here"
if [ "$what" = asan ] || [ "$what" = all ]; then
  cmake --preset asan-ubsan >/dev/null
  cmake --build build/asan-ubsan -j "$jobs"
  ctest --test-dir build/asan-ubsan --output-on-failure -j "$jobs" --timeout 600
fi
if [ "$what" = tsan ] || [ "$what" = all ]; then
  # Threads: the mixer and the music worker, the main-thread queue, the plugin's simulation
  # worker and its answers, events raised from other threads.
  threaded='^(SdlAudio|AudioMixer|AudioSourceTest|GameSounds|Events|Delegates|KDDirector|KDSingleton|Loom|KDADSListener|AdsFixture|KDPluginSDKUtils|JniBridge|DesktopPluginConfig|Dialogs|HelpPanels|LevelChain)\.'
  cmake --preset tsan -DVANTO_BUILD_BENCH=OFF >/dev/null
  cmake --build build/tsan -j "$jobs" --target engine_tests framework_tests game_tests
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build/tsan --output-on-failure -j "$jobs" --timeout 600 -R "$threaded"
fi
