#!/usr/bin/env bash
# Runs each fuzz target for a while: fuzz/run-long.sh [seconds] [target...]
# (default 900 seconds each, every target, one after another). The working
# corpus grows under build/fuzz/corpus/<target>, seeded from fuzz/corpus/,
# the test fixtures and the kept regression inputs; a crashing input lands
# in build/fuzz/artifacts/<target>/ and makes the script fail. FUZZ_SEED
# fixes libFuzzer's random seed (0, the default, picks a new one).
# dom_round_trip runs only when named: it still fails on the input in
# fuzz/findings/ (a declaration holding a stray byte saves unreadable).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-900}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(recent_list reg_file recent_entry version cstring_codepage log_load)

[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2 >/dev/null

# seed <target> <prefix bytes, printf format> <fixture files...>: fixtures
# as inputs, behind the bytes that choose the target's settings.
seed() {
  local target=$1 prefix=$2
  shift 2
  local file
  for file in "$@"; do
    [ -f "$file" ] || continue
    { printf "$prefix"; cat "$file"; } >"build/fuzz/corpus/$target/fixture-$(basename "$file")"
  done
}

status=0
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  artifacts=build/fuzz/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  cp -f fuzz/corpus/"$target"/* "$corpus"/
  [ -d tests/fixtures/fuzz/"$target" ] && cp -f tests/fixtures/fuzz/"$target"/* "$corpus"/
  case $target in
    recent_list) seed "$target" '\000\050' tests/fixtures/mru/* ;;
    reg_file) seed "$target" '\000' tests/fixtures/registry/* ;;
  esac
  log=build/fuzz/$target.log
  echo "fuzz $target for ${seconds}s"
  if ! build/fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -seed="${FUZZ_SEED:-0}" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    echo "FAIL: fuzz_$target found a crash, leak or hang; see $log and $artifacts/" >&2
    tail -n 30 "$log" >&2
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^Done ' "$log" | sed "s/^/  $target: /" || true
done
exit $status
