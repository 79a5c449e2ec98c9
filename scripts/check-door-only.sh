#!/usr/bin/env bash
# The door alone, as a packager without AdPlug and SDL2 builds it (the ci preset: g++ at
# -O3, warnings as errors, no info program): it must build, and neither the door nor
# mkboard may link the music libraries.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" ci
status=0
for program in veldran mkboard; do
  line=$(ninja -C "$top/build/ci" -t commands "$program" | tail -n 1)
  if grep -Eiq 'adplug|sdl2|lSDL' <<<"$line"; then
    echo "$program links the music libraries: $line" >&2
    status=1
  fi
done
for program in veldran tools/mkboard; do
  if ldd "$top/build/ci/$program" | grep -Eiq 'adplug|sdl2'; then
    echo "$program needs the music libraries at run time" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "== the door builds and links without AdPlug and SDL2"
exit $status
