# Sourced by the benchmark scripts: the demo board written by mkboard into a temporary
# directory (removed at exit), with a copy of the door in its door directory. Takes the build
# directory as the script's first argument (default build/release); sets top, bin, work and
# door_dir. CallerSpeed N makes the caller on line a remote one at N bit/s.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$top/build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/tools/mkboard" "$top/demo/board.txt" "$work/board" >/dev/null
door_dir="$work/board/doors/veldran"
cp "$bin/veldran" "$door_dir/veldran"

CallerSpeed() {
  python3 - "$work/board/EXITINFO.BBS" "$1" <<'PY'
import struct, sys
with open(sys.argv[1], "r+b") as f:
    f.write(struct.pack("<H", int(sys.argv[2])))
PY
}
