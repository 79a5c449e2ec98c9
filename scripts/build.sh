#!/usr/bin/env bash
# Builds one configuration of CMakePresets.json: release (g++, warnings as errors), sanitize
# (clang with AddressSanitizer, UndefinedBehaviorSanitizer and the libFuzzer targets) or ci
# (the door alone, as a packager builds it at -O3).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
case "$config" in
  release|sanitize|ci) ;;
  *) echo "usage: build.sh release|sanitize|ci" >&2; exit 2 ;;
esac
jobs=${TUVO_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
cd "$top"
cmake --preset "$config" >/dev/null
cmake --build --preset "$config" -j "$jobs"
