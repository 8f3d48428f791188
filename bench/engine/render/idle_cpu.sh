#!/usr/bin/env bash
# CPU used by lwgame showing a still screen in a real window: the share of one core over 5 s
# of wall time, after 3 s to settle. Uses $DISPLAY, or starts Xvfb on a free display.
# Usage: idle_cpu.sh LWGAME [SCENE]   (default scene UIGallery, which does not move)
set -euo pipefail
lwgame=${1:?usage: idle_cpu.sh LWGAME [SCENE]}
scene=${2:-UIGallery}
xvfb_pid=
game_pid=
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
if [[ -z ${DISPLAY:-} ]]; then
  command -v Xvfb >/dev/null || { echo "# idle_cpu: no DISPLAY and no Xvfb" >&2; exit 1; }
  for n in $(seq 90 130); do
    [[ -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  sleep 1
fi
# bench/run picks the dummy video driver for the other programs; this one needs X.
SDL_VIDEODRIVER=x11 VANTO_LOG_QUIET=1 "$lwgame" --scene "$scene" >/dev/null 2>&1 &
game_pid=$!
sleep 3
kill -0 "$game_pid" 2>/dev/null || { echo "# idle_cpu: lwgame did not keep running" >&2; exit 1; }
ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep 5
t1=$(ticks)
pct=$(awk -v d=$((t1 - t0)) -v hz="$hz" 'BEGIN { printf "%.1f", 100 * d / (5 * hz) }')
echo "FIGURE render.idle_cpu_still_window_5s $pct %"
echo "RATIO render_idle_cpu_percent_of_core $pct goal <= 5"
