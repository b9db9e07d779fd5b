#!/usr/bin/env bash
# Runs each fuzz target for a while: fuzz/run-long.sh [seconds] [target[:workers]...]
# (default 900 seconds each, every target, one after another). The working
# corpus grows under build/fuzz/corpus/<target>, seeded from fuzz/corpus/,
# the test fixtures and the kept regression inputs; a crashing input lands
# in build/fuzz/artifacts/<target>/ and makes the script fail.
#
# target:N (or FUZZ_WORKERS=N for all) runs N fuzzer processes on the one
# corpus, each picking up what the others add; FUZZ_PARALLEL=1 runs the
# targets at the same time instead of one after another. FUZZ_SEED fixes
# libFuzzer's random seed (0, the default, picks a new one; worker i gets
# FUZZ_SEED+i). Each target ends with one line: the executions of all its
# workers, the time, and the coverage at the start and at the end.
# SIGUSR1 to a fuzzer stops it early as if its time were up.
set -euo pipefail
cd "$(dirname "$0")/.."

# seed_fixtures <target> <prefix bytes, printf format> <fixture files...>:
# fixtures as inputs, behind the bytes that choose the target's settings.
seed_fixtures() {
  local target=$1 prefix=$2
  shift 2
  local file
  for file in "$@"; do
    [ -f "$file" ] || continue
    { printf "$prefix"; cat "$file"; } >"build/fuzz/corpus/$target/fixture-$(basename "$file")"
  done
}

# The "cov: N ft: M" of the first log's INITED line, and the highest of
# the logs' last status lines.
coverage_start() {
  awk '/INITED/ && match($0, /cov: [0-9]+ ft: [0-9]+/) {print substr($0, RSTART, RLENGTH); exit}' "$1"
}
coverage_end() {
  local log
  for log in "$@"; do
    awk '/^#[0-9]+/ && match($0, /cov: [0-9]+ ft: [0-9]+/) {last = substr($0, RSTART, RLENGTH)}
         END {if (last != "") print last}' "$log"
  done | sort -t ' ' -k2,2n -k4,4n | tail -n 1
}

# summarize <target> <workers> <seconds taken> <logs...>: the target's one
# line. A worker stopped early (SIGUSR1) or failed prints no "Done" line,
# hence the wall clock.
summarize() {
  local target=$1 workers=$2 elapsed=$3
  shift 3
  local executions start end
  executions=$(awk '/^stat::number_of_executed_units/ {sum += $2} END {print sum + 0}' "$@")
  start=$(coverage_start "$1")
  end=$(coverage_end "$@")
  echo "  $target: $executions executions in ${elapsed}s by $workers worker(s);" \
    "${start:-cov: ? ft: ?} at the start, ${end:-cov: ? ft: ?} at the end"
}

# run_target <target> <workers>: the fuzzers of one target, their line.
run_target() {
  local target=$1 workers=$2
  local corpus=build/fuzz/corpus/$target artifacts=build/fuzz/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  cp -f fuzz/corpus/"$target"/* "$corpus"/
  if [ -d tests/fixtures/fuzz/"$target" ]; then cp -f tests/fixtures/fuzz/"$target"/* "$corpus"/; fi
  case $target in
    recent_list) seed_fixtures "$target" '\000\050' tests/fixtures/mru/* ;;
    reg_file) seed_fixtures "$target" '\000' tests/fixtures/registry/* ;;
  esac
  echo "fuzz $target for ${seconds}s with $workers worker(s)"
  local logs=() pids=() i worker_seed started=$SECONDS
  for ((i = 0; i < workers; i++)); do
    logs+=("build/fuzz/$target.$i.log")
    worker_seed=$((seed == 0 ? 0 : seed + i))
    build/fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -seed="$worker_seed" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"${logs[i]}" 2>&1 &
    pids+=($!)
  done
  local failed=0
  for ((i = 0; i < workers; i++)); do
    if ! wait "${pids[i]}"; then
      echo "FAIL: fuzz_$target found a crash, leak or hang; see ${logs[i]} and $artifacts/" >&2
      tail -n 30 "${logs[i]}" >&2
      failed=1
    fi
  done
  summarize "$target" "$workers" $((SECONDS - started)) "${logs[@]}"
  return $failed
}

# Read whole before it runs, so that editing the script during a long
# session leaves the session alone.
main() {
  seconds=${1:-900}
  shift || true
  targets=("$@")
  [ ${#targets[@]} -gt 0 ] || targets=(recent_list reg_file recent_entry version cstring_codepage log_load dom_round_trip markup_differential)
  default_workers=${FUZZ_WORKERS:-1}
  seed=${FUZZ_SEED:-0}

  [ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j 2 >/dev/null

  status=0
  runs=()
  for item in "${targets[@]}"; do
    target=${item%%:*}
    workers=$default_workers
    [ "$item" = "$target" ] || workers=${item#*:}
    if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
      run_target "$target" "$workers" &
      runs+=($!)
    else
      run_target "$target" "$workers" || status=1
    fi
  done
  for run in "${runs[@]}"; do
    wait "$run" || status=1
  done
  return $status
}
main "$@"; exit
