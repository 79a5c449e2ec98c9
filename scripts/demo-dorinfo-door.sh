#!/usr/bin/env bash
# Runs the door on a fresh copy of the second demo board, a BBS other than RemoteAccess that
# leaves only DORINFO1.DEF: DORNODE marks it (and gives the node), DORINFO names the file.
# The release build must exist.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/release"
board="$bin/demo-dorinfo-board"
rm -rf "$board"
"$bin/tools/mkboard" "$top/demo/dorinfo-board.txt" "$board"
door_dir="$board/doors/veldran"
cp "$bin/veldran" "$door_dir/veldran"
cd "$board"
unset RA
DORNODE=2 DORINFO=DORINFO1.DEF exec "$door_dir/veldran" "$@"
