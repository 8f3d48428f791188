#!/usr/bin/env bash
# Idle CPU of lwgame in a window under Xvfb: at the title, and inside a level (LEVEL, default
# Level1, started with --scene), left alone for SECONDS (default 10) after it settles; the CPU
# time of all its threads (utime + stime of /proc/PID/stat) as a percentage of one core
# (idle_cpu_title_percent, idle_cpu_level_percent, goal <= 2 each).
# Exit 77 when lwgame is not built or there is no Xvfb.
#   BENCH_BUILD_DIR=build/bench bench/measure/idle-cpu.sh
set -uo pipefail
source "$(dirname "$0")/common.sh"
need_game idle-cpu
seconds=${SECONDS_IDLE:-10}
settle=${SETTLE_SECONDS:-3}
level=${LEVEL:-Level1}
start_display || { echo "idle-cpu: no Xvfb; nothing measured" >&2; exit 77; }
tick=$(getconf CLK_TCK)
status=0

cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

measure() {
  local name=$1 scene=$2 started
  started=$(date +%s.%N)
  start_window "$name" --scene "$scene" || { status=1; return; }
  sleep "$settle"
  local t0 t1 a b
  t0=$(date +%s.%N)
  a=$(cpu_ticks "$game_pid")
  sleep "$seconds"
  b=$(cpu_ticks "$game_pid")
  t1=$(date +%s.%N)
  stop_window
  # The frame rate over the whole run, start-up included: a still window keeps to 60 fps.
  local frames
  frames=$(sed -nE 's/^lwgame: ran ([0-9]+) frames.*/\1/p' "$game_log")
  [ -n "$frames" ] && figure "idle_${name}_fps" "$(awk -v n="$frames" -v t0="$started" -v t1="$(date +%s.%N)" 'BEGIN { print n / (t1 - t0) }')" fps
  sed -nE "s/^lwgame: the window draws with SDL's (.*) renderer$/# $name: SDL's \1 renderer/p" "$game_log" >&2
  ratio "idle_cpu_${name}_percent" "$(awk -v a="$a" -v b="$b" -v hz="$tick" -v t0="$t0" -v t1="$t1" 'BEGIN { print 100 * (b - a) / hz / (t1 - t0) }')" '<=' 2
}

measure title Welcome
measure level "$level"
exit $status
