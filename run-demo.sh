#!/usr/bin/env bash
# Builds the programs, writes the demo board and runs the door on it in this terminal, then
# the info program.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" release
door_status=0
"$top/scripts/demo-door.sh" "$@" || door_status=$?
echo "veldran ended with errorlevel $door_status."
if [ -t 0 ]; then
  read -r -p "Press Enter for halvorn, the info program (Ctrl-C to stop here): " _
fi
exec "$top/build/release/halvorn"
