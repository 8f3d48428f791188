#!/usr/bin/env bash
# A close request at any moment of the start, also while the game is loading, must end the game:
# starts lwgame in a window on a virtual display N times (default 25), asks the window to close
# (the window manager's close button) at moments spread over the first 1.5 seconds, and counts the
# runs that ended within 5 seconds of the request. LOAD=K keeps K cores busy meanwhile.
#   scripts/close-during-load.sh [N] [path/to/lwgame]
# Exit 0 when every run ended; 77 when there is no Xvfb (nothing was tried).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-25}
game=${2:-$here/build/debug/app/lwgame}
command -v Xvfb >/dev/null || { echo "close-during-load: no Xvfb; skipped"; exit 77; }
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
busy=()
cleanup() {
  kill "$xvfb" 2>/dev/null
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done
}
trap cleanup EXIT
sleep 1
for ((k = 0; k < ${LOAD:-0}; k++)); do (while :; do :; done) & busy+=($!); done
ended=0 late=0 missed=0
for ((i = 0; i < n; i++)); do
  data=$(mktemp -d)
  delay=$(awk -v i="$i" -v n="$n" 'BEGIN { printf "%.3f", 0.05 + 1.45 * i / (n > 1 ? n - 1 : 1) }')
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy DISPLAY=$display "$game" --data-dir "$data" --content "$here/content" >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  # Until the window exists, ask again.
  for ((tries = 0; tries < 50; tries++)); do
    [ "$(DISPLAY=$display python3 "$here/scripts/xclose.py" "Little")" = "sent 1" ] && break
    sleep 0.05
  done
  gone=0
  for ((t = 0; t < 50; t++)); do
    kill -0 "$pid" 2>/dev/null || { gone=1; break; }
    sleep 0.1
  done
  if ((gone)); then ended=$((ended + 1)); else late=$((late + 1)); kill -9 "$pid" 2>/dev/null; fi
  ((tries == 50)) && missed=$((missed + 1))
  wait "$pid" 2>/dev/null
  rm -rf "$data"
done
echo "close-during-load: $n runs, $ended ended within 5 s of the close request, $late did not, $missed never showed a window (load: ${LOAD:-0} busy cores)"
((late == 0))
