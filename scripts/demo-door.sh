#!/usr/bin/env bash
# Runs the door on a fresh copy of the demo board (the release build must exist). The door
# finds its picture and prompt beside its own executable, so a copy of it goes into the
# board's door directory.
#
#   scripts/demo-door.sh [--remote] [door parameters]
#
# --remote: the caller on line is a remote one (38400 bps) instead of the sysop at the board,
# so the door talks to the caller's line that TUVO_FOSSIL names, for instance
#   TUVO_FOSSIL=listen:127.0.0.1:2323 scripts/demo-door.sh --remote
# and then, in a second terminal: telnet 127.0.0.1 2323
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="${TUVO_BIN:-$top/build/release}"
board="$bin/demo-board"
description="$top/demo/board.txt"
if [ "${1:-}" = "--remote" ]; then
  shift
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp "$top"/demo/* "$work"/
  sed -i 's/^exitinfo BaudRate = 0$/exitinfo BaudRate = 38400/' "$work/board.txt"
  description="$work/board.txt"
fi
rm -rf "$board"
"$bin/tools/mkboard" "$description" "$board"
door_dir="$board/doors/veldran"
cp "$bin/veldran" "$door_dir/veldran"
cd "$board"
RA="$board" "$door_dir/veldran" "$@"
