#!/usr/bin/env bash
# Builds both configurations and runs every test in each: unit and end-to-end tests, and
# (in the sanitizer build) a short run of every fuzz target.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
for config in release sanitize; do
  echo "== $config build"
  "$top/scripts/build.sh" "$config"
  echo "== $config tests"
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}  # tests never play sound aloud
  ctest --test-dir "$top/build/$config" --output-on-failure -j 4
done
echo "== all tests passed in both builds"
