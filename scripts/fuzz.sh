#!/usr/bin/env bash
# Runs every fuzz target of the sanitize build (scripts/build.sh sanitize) for SECONDS each,
# JOBS at a time (default: half the processors), on the corpus kept in tests/fuzz/corpus (new
# finds go to the build tree), and prints each target's executions and peak memory. A target
# that crashes, leaks or runs out of memory fails the run; its log and the input stay in the
# build tree. Names after JOBS run those targets only.
#   scripts/fuzz.sh SECONDS [JOBS [TARGET...]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz.sh SECONDS [JOBS [TARGET...]]}
jobs=${2:-$(( ($(nproc 2>/dev/null || echo 2) + 1) / 2 ))}
shift $(( $# < 2 ? $# : 2 ))
bin="$top/build/sanitize/tests"
logs="$bin/fuzz-logs"
mkdir -p "$logs"
# AddressSanitizer keeps 256 MB of freed memory to catch late uses; for runs of hours a
# smaller quarantine keeps every target well inside its memory limit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}

targets=()
if [[ $# -gt 0 ]]; then
  names=("$@")
else
  names=()
  for src in "$top"/tests/fuzz/*_fuzz.cpp; do names+=("$(basename "$src" .cpp)"); done
fi
for name in "${names[@]}"; do
  [[ -x "$bin/$name" ]] || { echo "missing $bin/$name: build the sanitize configuration" >&2; exit 2; }
  targets+=("$name")
done

run_target() {
  local name=$1
  mkdir -p "$bin/corpus/$name" "$top/tests/fuzz/corpus/$name"
  cd "$bin"
  if "$bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$logs/$name-" "$bin/corpus/$name" "$top/tests/fuzz/corpus/$name" \
       >"$logs/$name.log" 2>&1; then
    echo ok >"$logs/$name.result"
  else
    echo failed >"$logs/$name.result"
  fi
}
export -f run_target
export bin top seconds logs

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}'

failed=0
printf '%-28s %14s %8s %8s  %s\n' target executions seconds 'peak MB' result
for name in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$logs/$name.log" | tail -1)
  peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$logs/$name.log" | tail -1)
  result=$(cat "$logs/$name.result")
  [[ $result == ok ]] || failed=1
  printf '%-28s %14s %8s %8s  %s\n' "$name" "${runs:-?}" "${took:-?}" "${peak:-?}" "$result"
done
exit $failed
