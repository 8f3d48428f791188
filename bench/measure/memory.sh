#!/usr/bin/env bash
# Resident memory of lwgame (VmRSS, and the peak VmHWM, in MiB):
#   headless at the title after it settles, and at the title again after a soak: the whole game
#   from a fresh start, then ROUNDS more rounds of every level from the card book
#   (memory_after_soak_vs_title, goal <= 1.05; memory_after_soak_vs_first_round: the growth
#   over the rounds, at the title after the whole game and after the last round), with the
#   anonymous part (the heap; the rest are pages of the program and its libraries);
#   in a window under Xvfb on SDL's software renderer and on its OpenGL one (Mesa's llvmpipe
#   there), with the share of the GL driver's libraries (the Rss of their mappings); SDL's
#   software renderer shows its frames through a GL texture unless told not to
#   (SDL_FRAMEBUFFER_ACCELERATION=0: the "software_plain" figures).
# Prints RATIO and FIGURE lines; exit 77 when lwgame is not built (the window figures are left
# out, said on stderr, when there is no Xvfb).
#   BENCH_BUILD_DIR=build/bench ROUNDS=3 bench/measure/memory.sh
set -uo pipefail
source "$(dirname "$0")/common.sh"
need_game memory
rounds=${ROUNDS:-3}
settle=${SETTLE_SECONDS:-3}
status=0

mib() { awk -v k="$1" 'BEGIN { printf "%.2f", k / 1024 }'; }
# "lwgame: memory LABEL: rss N KiB, peak M KiB (anon A KiB, ...)" -> "N M A" for the last line
# whose label starts so.
memory_of() { grep -F "lwgame: memory $2" "$1" | tail -1 | sed -E 's/.*rss ([0-9]+) KiB, peak ([0-9]+) KiB \(anon ([0-9]+) KiB.*/\1 \2 \3/'; }

headless() {
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VANTO_LOG_QUIET=1 "$game" --headless --content "$content" --memory "$@"
}

# The title, settled: ten seconds of game time.
headless --data-dir "$work/title" --scene Welcome --frames 600 >"$work/title.log" 2>&1
read -r title_rss title_peak title_anon < <(memory_of "$work/title.log" "at the end")
if [ -z "${title_rss:-}" ]; then
  echo "memory: the title run told no memory:" >&2
  cat "$work/title.log" >&2
  exit 1
fi

# A round: from the title the introduction, every level of the whole game's chain from the card
# book, the achievements, back to the title. A level may open behind an interstitial ad (five
# seconds), so each waits six before its solution.
solutions=$(realpath --relative-to="$work" "$content/Solutions")
{
  printf 'tap BackBtn\nexpect scene StageScene\nwait 0.5\ntap HomeBtn\nexpect scene Welcome\nwait 1\n'
} >"$work/to-title.txt"
{
  printf 'expect scene Welcome\ntap @270,310\nexpect scene Level0\nwait 6\ninclude %s/Level0.txt\n' "$solutions"
  printf 'home\nexpect scene StageScene\nwait 0.5\n'
  sed -E 's/#.*//; s/[[:space:]]+$//' "$content/Solutions/WholeGame.txt" | grep -E '^level Level[0-9]+$' | while read -r _ level; do
    [ "$level" = Level0 ] && continue
    printf 'level %s\nwait 6\ninclude %s/%s.txt\nhome\nexpect scene StageScene\nwait 0.5\n' "$level" "$solutions" "$level"
  done
  printf 'tap AchievementBtn\nexpect scene AchievementScene\nwait 1\n'
  printf 'tap BackBtn\nexpect scene StageScene\nwait 0.5\ntap HomeBtn\nexpect scene Welcome\nwait 1\n'
} >"$work/round.txt"

soak=(--play "$content/Solutions/WholeGame.txt" --play "$work/to-title.txt")
((rounds > 0)) && soak+=(--play "$work/round.txt" --repeat "$rounds")
if ! headless --data-dir "$work/soak" "${soak[@]}" --frames 600 >"$work/soak.log" 2>&1; then
  echo "memory: the soak did not play through:" >&2
  grep -v '^lwgame: memory' "$work/soak.log" | tail -20 >&2
  exit 1
fi
read -r soak_rss soak_peak soak_anon < <(memory_of "$work/soak.log" "at the end")
read -r first_rss _ < <(memory_of "$work/soak.log" "after play 2 of")
grep -F 'lwgame: memory after play' "$work/soak.log" | sed 's/^/# /' >&2

figure memory_title_headless_rss "$(mib "$title_rss")" MiB
figure memory_title_headless_peak "$(mib "$title_peak")" MiB
figure memory_title_headless_anon "$(mib "$title_anon")" MiB
figure memory_after_soak_rss "$(mib "$soak_rss")" MiB
figure memory_after_soak_peak "$(mib "$soak_peak")" MiB
figure memory_after_soak_anon "$(mib "$soak_anon")" MiB
ratio memory_after_soak_vs_title "$(awk -v a="$soak_rss" -v b="$title_rss" 'BEGIN { print a / b }')" '<=' 1.05
if ((rounds > 0)) && [ -n "${first_rss:-}" ]; then
  ratio memory_after_soak_vs_first_round "$(awk -v a="$soak_rss" -v b="$first_rss" 'BEGIN { print a / b }')" '<=' 1.05
fi

# The Rss of the mappings of the GL driver's libraries, in KiB.
driver_kib() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { lib = ($6 ~ /\/(libGL|libGLX|libEGL|libglapi|libLLVM|libgallium|libdrm|libxshmfence|[^\/]*dri)[^\/]*$/) }
       lib && $1 == "Rss:" { sum += $2 } END { print sum + 0 }' "/proc/$1/smaps"
}

if ! start_display; then
  echo "memory: no Xvfb; the window figures are left out" >&2
  exit $status
fi
for name in software software_plain gl; do
  renderer=software accel=1
  [ "$name" = gl ] && renderer=opengl
  [ "$name" = software_plain ] && accel=0
  if ! SDL_RENDER_DRIVER=$renderer SDL_FRAMEBUFFER_ACCELERATION=$accel start_window "window-$name" --scene Welcome; then
    status=1
    continue
  fi
  chosen=$(sed -nE "s/^lwgame: the window draws with SDL's (.*) renderer$/\1/p" "$game_log")
  if [ "$chosen" != "$renderer" ]; then
    echo "memory: asked for SDL's $renderer renderer, the window got \"${chosen:-none}\"; its figures are left out" >&2
    stop_window
    continue
  fi
  sleep "$settle"
  read -r rss peak < <(awk '/^VmRSS:/ { r = $2 } /^VmHWM:/ { p = $2 } END { print r, p }' "/proc/$game_pid/status")
  driver=$(driver_kib "$game_pid")
  stop_window
  figure "memory_window_${name}_rss" "$(mib "$rss")" MiB
  figure "memory_window_${name}_peak" "$(mib "$peak")" MiB
  figure "memory_window_${name}_driver" "$(mib "$driver")" MiB
done
exit $status
