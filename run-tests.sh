#!/usr/bin/env bash
# Builds both configurations and runs every test in each, many at a time: unit and
# end-to-end tests, and (in the sanitizer build) a short run of every fuzz target.
#
#   ./run-tests.sh          everything
#   ./run-tests.sh --fast   the release build's unit tests only (ctest label "unit")
#
# TUVO_TEST_JOBS sets how many tests run at once (default: the processors, at most 8);
# TUVO_SHUFFLE_SEED the order of the unit tests' shuffled run (default: a random one).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
configs=(release sanitize)
labels=()
if [ "${1:-}" = "--fast" ]; then
  configs=(release)
  labels=(-L unit)
elif [ $# -gt 0 ]; then
  echo "usage: run-tests.sh [--fast]" >&2
  exit 2
fi
processors=$(nproc 2>/dev/null || echo 2)
jobs=${TUVO_TEST_JOBS:-$(( processors < 8 ? processors : 8 ))}

"$top/scripts/install-deps.sh" full
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}  # tests never play sound aloud
# The order of the unit tests' shuffled run (ctest's unit_tests_shuffled), said here so that a
# failing order can be run again.
export TUVO_SHUFFLE_SEED=${TUVO_SHUFFLE_SEED:-$(( RANDOM % 99999 + 1 ))}
echo "== unit tests shuffled once with --gtest_random_seed=$TUVO_SHUFFLE_SEED"
for config in "${configs[@]}"; do
  echo "== $config build"
  "$top/scripts/build.sh" "$config"
  echo "== $config tests"
  ctest --test-dir "$top/build/$config" --output-on-failure -j "$jobs" "${labels[@]}"
done
echo "== all tests passed in: ${configs[*]}"
