#!/usr/bin/env bash
# Runs the door on a fresh copy of the demo board (the build must exist).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/release"
board="$bin/demo-board"
rm -rf "$board"
"$bin/tools/mkboard" "$top/demo/board.txt" "$board"
cd "$board"
RA="$board" "$bin/veldran" "$@"
