#!/usr/bin/env bash
# The layer and reset checks catch what they are for: each planted fault in a scratch tree
# fails its check, and the same tree without it passes.
# Usage: structure-checks-test.sh CXX_COMPILER
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cxx=${1:-c++}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

expect() {  # expect pass|fail DESCRIPTION COMMAND...
  local want=$1 what=$2
  shift 2
  if "$@" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: the check said $got, expected $want" >&2
    status=1
  else
    echo "ok: $what ($got)"
  fi
}

# ---- Layers: one file including one header ---------------------------------------------
layer_case() {  # layer_case pass|fail FILE INCLUDE
  local tree="$scratch/layers"
  rm -rf "$tree"
  mkdir -p "$tree/$(dirname "$2")"
  printf '#include %s\n' "$3" >"$tree/$2"
  expect "$1" "$2 includes $3" python3 "$top/scripts/check-layers.py" "$tree"
}
layer_case fail doorkit/text/a.cpp '"doorkit/session/session.h"'
layer_case fail doorkit/session/a.cpp '"doorkit/terminal/fossil.h"'
layer_case fail doorkit/terminal/a.cpp '"doorkit/console/status_line.h"'
layer_case fail doorkit/console/a.cpp '"doorkit/door_start_end.h"'
layer_case fail platform/a.cpp '"doorkit/session/session.h"'
layer_case fail platform/a.cpp '"doorkit/door.h"'
layer_case fail platform/a.cpp '"platform/serial/serial_line.h"'
layer_case fail doorkit/door.h '"doorkit/session/session.h"'
layer_case fail doorkit/session/lastcall_image.h '"doorkit/session/session.h"'
layer_case pass doorkit/door.h '"doorkit/session/lastcall_image.h"'
layer_case fail include/tuvo/door.h '"doorkit/session/session.h"'
layer_case fail door/a.cpp '"info/halvorn.h"'
layer_case fail tools/mkboard/a.cpp '"tools/lastcall/lastcall.h"'
layer_case fail doorkit/console/a.cpp '"testing/test_clock.h"'
layer_case pass doorkit/console/a.cpp '"doorkit/terminal/fossil.h"'
layer_case pass doorkit/text/a.cpp '"doorkit/door.h"'
layer_case pass doorkit/text/a.cpp '<tuvo/door.h>'
layer_case pass include/tuvo/door.h '<tuvo/text.h>'
layer_case pass doorkit/door_start.cpp '"doorkit/console/status_line.h"'
layer_case pass platform/serial/serial.cpp '"platform/serial/serial_line.h"'
layer_case pass testing/a.cpp '"platform/music/music_drive.h"'
layer_case pass tools/lastcall/a.cpp '"doorkit/session/session.h"'

# ---- Resets: a file with a global, and the reset caller ---------------------------------
reset_case() {  # reset_case pass|fail DESCRIPTION SOURCE_TEXT RESET_CALLER_TEXT
  local tree="$scratch/resets"
  rm -rf "$tree"
  mkdir -p "$tree/platform" "$tree/testing" "$tree/build/CMakeFiles/tuvo_platform.dir/platform"
  printf '%s\n' "$3" >"$tree/platform/owner.cpp"
  printf '%s\n' "$4" >"$tree/testing/state_reset.cpp"
  "$cxx" -std=c++20 -c "$tree/platform/owner.cpp" -o "$tree/build/CMakeFiles/tuvo_platform.dir/platform/owner.cpp.o"
  expect "$1" "$2" python3 "$top/scripts/check-resets.py" "$tree" "$tree/build"
}
with_reset='namespace { int g_count = 0; }
int Count() { return ++g_count; }
void ResetCount() { g_count = 0; }'
reset_case fail "a global without a reset" 'namespace { int g_count = 0; }
int Count() { return ++g_count; }' 'void ResetPlatform() {}'
reset_case fail "a reset nobody calls" "$with_reset" 'void ResetPlatform() {}'
reset_case fail "a reset only named in a comment" "$with_reset" 'void ResetPlatform() {
  // ResetCount();
}'
reset_case fail "a function's static counter" 'int Count() { static int n = 0; return ++n; }' 'void ResetPlatform() {}'
reset_case pass "a global whose reset is called" "$with_reset" 'void ResetCount();
void ResetPlatform() { ResetCount(); }'
reset_case pass "constants only" '#include <string>
const std::string kName = "x";
const char* Name() { static const std::string table = kName + "y"; return table.c_str(); }' 'void ResetPlatform() {}'

exit $status
