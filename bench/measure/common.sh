# Shared by the measurement scripts: the build, lwgame, a virtual display and the output lines.
# Sourced, not run.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BENCH_BUILD_DIR:-$here/build/bench}
[[ $build = /* ]] || build=$here/$build
game=$build/app/lwgame
content=$here/content
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

need_game() {
  "$here/scripts/install-deps.sh" >&2 || { echo "$1: the packages it needs could not be installed" >&2; exit 77; }
  [ -x "$game" ] || { echo "$1: no $game; build it first (BENCH_BUILD_DIR names the Release build)" >&2; exit 77; }
}

# RATIO and FIGURE lines as bench/support/BenchReport.cpp prints them (%.4g).
ratio() { printf 'RATIO %s %.4g goal %s %.4g\n' "$1" "$2" "$3" "$4"; }
figure() { printf 'FIGURE %s %.4g %s\n' "$1" "$2" "$3"; }

# Starts Xvfb on a free display and sets DISPLAY; false when there is none to start.
start_display() {
  command -v Xvfb >/dev/null || return 1
  local n
  for n in $(seq $((100 + RANDOM % 300)) 500); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    local i
    for i in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  done
  return 1
}

# Starts lwgame in a window on $DISPLAY (extra arguments passed on) and waits until its first
# scene runs; sets game_pid and game_log. False when it did not get that far.
start_window() {
  local name=$1
  shift
  game_log=$work/$name.log
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} VANTO_LOG_QUIET=1 \
    "$game" --data-dir "$work/$name.data" --content "$content" "$@" >"$game_log" 2>&1 &
  game_pid=$!
  local i
  for i in $(seq 200); do
    grep -q 'window run from scene' "$game_log" && return 0
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "lwgame did not open its window:" >&2
  cat "$game_log" >&2
  return 1
}

# Asks the window's game to end (SIGTERM is a quit request to SDL) and waits for it.
stop_window() {
  kill -TERM "$game_pid" 2>/dev/null
  local i
  for i in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=
}
