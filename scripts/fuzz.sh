#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (ASan and UBSan on) and runs each for a
# number of executions, at most JOBS at once; prints executions, time and findings per target.
#
#   scripts/fuzz.sh [RUNS] [target...]     RUNS defaults to 10000000; targets to all
#   JOBS=6 FUZZ_SECONDS=1800 FUZZ_BUILD_DIR=build/fuzz scripts/fuzz.sh
#   (FUZZ_SECONDS stops a target after that many seconds even before RUNS; 0: no limit)
#   FORK=8 scripts/fuzz.sh 10000000 content
#   (FORK runs one target's executions in that many worker processes; RUNS counts them all)
#
# Inputs that crash land in $FUZZ_BUILD_DIR/crashes/<target>-crash-*; the grown corpora in
# $FUZZ_BUILD_DIR/corpus/<target> are kept for the next run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$here/build/fuzz}
jobs=${JOBS:-6}
runs=${1:-10000000}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(tables save_record encrypt content fsm plugin_config dialog_id)

# clang and libFuzzer only here: the default package list stays what CI needs.
"$here/scripts/install-deps.sh"
need=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${need[@]}"
fi

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTO_FUZZ=ON -DVANTO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets >/dev/null
python3 "$here/scripts/fuzz-seeds.py" "$here" "$build/seeds"
mkdir -p "$build/logs" "$build/crashes"

export VANTO_LOG_QUIET=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
run_one() {
  local t=$1
  mkdir -p "$build/corpus/$t"
  local fork=()
  [ "${FORK:-1}" -gt 1 ] && fork=(-fork="$FORK")
  (cd "$build" && ./tests/fuzz/fuzz_"$t" "${fork[@]}" -runs="$runs" -max_total_time="${FUZZ_SECONDS:-0}" -max_len=65536 -timeout=30 -print_final_stats=1 \
     -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" "$build/seeds/$t") >"$build/logs/$t.log" 2>&1
}
pids=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$t" &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done

printf '%-14s %12s %8s %8s %s\n' target executions seconds exec/s findings
for t in "${targets[@]}"; do
  log="$build/logs/$t.log"
  if grep -q 'INFO: fuzzed for' "$log"; then
    # fork mode: the parent counts the workers' executions
    n=$(grep -oE 'INFO: fuzzed for [0-9]+' "$log" | grep -oE '[0-9]+$')
    s=$(grep -oE 'INFO: exiting: [0-9]+ time: [0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
    r=$([ "$s" != "?" ] && [ "$s" -gt 0 ] && echo $((n / s)) || echo 0)
  else
    n=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
    s=$(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$log" | grep -oE 'in [0-9]+' | grep -oE '[0-9]+' || echo "?")
    r=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  fi
  f=$(ls "$build/crashes" | grep -c "^$t-" || true)
  printf '%-14s %12s %8s %8s %s\n' "$t" "$n" "$s" "$r" "$f"
done
exit $status
