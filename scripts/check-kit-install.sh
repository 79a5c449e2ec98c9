#!/usr/bin/env bash
# The kit as a door author gets it: the release build installed into a temporary prefix, the
# example door copied from the installed documentation and built outside the tree, once with
# find_package(Tuvo) and once with pkg-config, and each build run on the demo board with a
# remote caller on a socket who reads the greeting and answers the question.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/release"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
example="$prefix/share/doc/libtuvo-dev/examples/hello-door"
for path in include/tuvo/door.h share/doc/libtuvo-dev/kit-guide.md "${example#"$prefix"/}/CMakeLists.txt"; do
  [ -e "$prefix/$path" ] || { echo "the install lacks $path" >&2; exit 1; }
done
# The public headers stand alone: they include only each other and the standard library.
if grep -h '^#include "' "$prefix"/include/tuvo/*.h | grep -v '^#include "tuvo/'; then
  echo "an installed header includes more than the kit's public headers" >&2
  exit 1
fi

echo "== hello-door with find_package(Tuvo)"
cp -r "$example" "$work/with-cmake"
cmake -S "$work/with-cmake" -B "$work/with-cmake/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/with-cmake/build" >/dev/null
echo "== hello-door with pkg-config"
cp -r "$example" "$work/with-pkg-config"
pc_dir=$(dirname "$(find "$prefix" -name tuvo.pc)")
PKG_CONFIG_PATH="$pc_dir" make -s -C "$work/with-pkg-config" >/dev/null

# The demo board with a remote caller on line.
cp -r "$top/demo" "$work/demo"
sed -i 's/^exitinfo BaudRate = 0$/exitinfo BaudRate = 38400/' "$work/demo/board.txt"
"$prefix/bin/mkboard" "$work/demo/board.txt" "$work/board" >/dev/null
for door in "$work/with-cmake/build/hello-door" "$work/with-pkg-config/hello-door"; do
  status=0
  (cd "$work/board" && RA="$work/board" timeout 60 python3 "$top/scripts/socket-caller.py" \
      --save "$work/caller.bin" \
      --expect "Hello from a door built on Tuvo!" --expect "(Y/N)" --send y \
      --expect "Thanks for answering" --expect "Press a key" --send " " -- "$door") || status=$?
  if [ $status -ne 0 ]; then
    echo "$door ended with $status for the caller" >&2
    exit 1
  fi
  grep -q "hello-door: the caller still dials up" "$work/board/RA.LOG" ||
    { echo "the door's answer is not in the board's log" >&2; exit 1; }
  echo "== $(basename "$(dirname "$door")")/hello-door greeted the caller and took the answer"
done
