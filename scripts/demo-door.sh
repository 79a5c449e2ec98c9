#!/usr/bin/env bash
# Runs the door on a fresh copy of the demo board (the release build must exist). The door
# finds its picture and prompt beside its own executable, so a copy of it goes into the
# board's door directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/release"
board="$bin/demo-board"
rm -rf "$board"
"$bin/tools/mkboard" "$top/demo/board.txt" "$board"
door_dir="$board/doors/veldran"
cp "$bin/veldran" "$door_dir/veldran"
cd "$board"
RA="$board" exec "$door_dir/veldran" "$@"
