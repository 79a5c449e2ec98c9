#!/usr/bin/env bash
# Makes docs/images/veldran-caller.png: the door on the demo board with a remote caller, as
# the caller's terminal shows it (tools/callershot). Needs a build (release by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="${TUVO_BIN:-$top/build/release}"
out="${1:-$top/docs/images/veldran-caller.png}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top"/demo/* "$work"/
sed -i 's/^exitinfo BaudRate = 0$/exitinfo BaudRate = 38400/' "$work/board.txt"
"$bin/tools/mkboard" "$work/board.txt" "$work/board"
cp "$bin/veldran" "$work/board/doors/veldran/veldran"
mkdir -p "$(dirname "$out")"
"$bin/tools/callershot" "$work/board/doors/veldran/veldran" "$work/board" "$out"
echo "wrote $out"
