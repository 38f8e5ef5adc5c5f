#!/usr/bin/env bash
# Runs fuzz targets of a built fuzz tree side by side, each for a number of
# seconds, from its seeds in fuzz/corpus/<target>/ and what earlier runs in
# the same tree added. A finding fails the run; its input stays in
# <tree>/fuzz-findings/<target>/ and is printed in base64 (copy it into
# tests/data/fuzz/<target>/).
#   scripts/run-fuzz.sh <tree> <seconds> [target...]   (all targets when none)
set -euo pipefail
cd "$(dirname "$0")/.."

tree=$1
seconds=$2
shift 2
targets=("$@")
if ((${#targets[@]} == 0)); then
  for program in "$tree"/fuzz/fuzz_*; do
    [[ -x "$program" && -f "$program" ]] && targets+=("${program##*/fuzz_}")
  done
fi
jobs=${JOBS:-$(nproc)}

run_one() {
  local tree=$1 seconds=$2 target=$3
  local program=$tree/fuzz/fuzz_$target
  local corpus=$tree/fuzz-corpus/$target findings=$tree/fuzz-findings/$target/ log=$tree/fuzz-logs/$target.log
  if [[ ! -x "$program" ]]; then
    echo "$target: no such fuzz target" >&2
    return 1
  fi
  mkdir -p "$corpus" "$findings" "$(dirname "$log")" "fuzz/corpus/$target"
  if ASAN_OPTIONS=allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
     "$program" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$findings" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    echo "$target: passed ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)"
  else
    echo "$target: FAILED, input kept in $findings; the end of $log:"
    tail -n 40 "$log"
    # A run whose tree is thrown away afterwards (CI) keeps it in its log.
    local input
    for input in "$findings"*; do
      [[ -f "$input" ]] && echo "$input in base64: $(base64 -w 0 "$input")"
    done
    return 1
  fi
}
export -f run_one

results=$(printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@" || true' _ "$tree" "$seconds" {})
echo "$results"
passed=$(grep -c ': passed' <<<"$results" || true)
failed=$((${#targets[@]} - passed))
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
