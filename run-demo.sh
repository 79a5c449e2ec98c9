#!/usr/bin/env bash
# Builds the programs, writes the demo board and runs the door on it in this terminal.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" release
exec "$top/scripts/demo-door.sh"
