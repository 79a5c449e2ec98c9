#!/usr/bin/env bash
# Builds one configuration: release (g++, warnings as errors) or sanitize (clang with
# AddressSanitizer, UndefinedBehaviorSanitizer and the libFuzzer targets).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
jobs=$(nproc 2>/dev/null || echo 2)
case "$config" in
  release)
    cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=g++ >/dev/null ;;
  sanitize)
    cmake -S "$top" -B "$top/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_COMPILER=clang++ -DTUVO_SANITIZE=ON -DTUVO_FUZZ=ON >/dev/null ;;
  *) echo "usage: build.sh release|sanitize" >&2; exit 2 ;;
esac
cmake --build "$top/build/$config" -j "$jobs"
