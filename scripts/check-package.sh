#!/usr/bin/env bash
# Builds the Debian packages from the release build (tuvo for sysops, libtuvo-dev for door
# authors), holds both to lintian with no errors and no warnings, unpacks the programs into a
# temporary root and runs what they installed: mkboard writes the demo board from the
# installed examples, and the installed veldran shows that board's callers to a caller on its
# standard input and output.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/release"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/tuvo_*.deb)
dev_deb=$(ls "$work"/package/libtuvo-dev_*.deb)
for package in "$deb" "$dev_deb"; do
  echo "== $(basename "$package")"
  dpkg-deb --info "$package" | grep -E '^ (Package|Version|Section|Depends):'
done
lintian --fail-on error,warning --tag-display-limit 0 "$deb" "$dev_deb" 2> >(grep -v 'root privileges' >&2)
echo "== lintian: no errors, no warnings"
root="$work/root"
dpkg-deb -x "$deb" "$root"
for path in usr/bin/veldran usr/bin/halvorn usr/bin/mkboard usr/bin/tuvo-console usr/bin/tuvo-lastcall \
            usr/share/man/man1/veldran.1.gz usr/share/man/man1/tuvo-console.1.gz \
            usr/share/doc/tuvo/copyright usr/share/doc/tuvo/changelog.Debian.gz \
            usr/share/doc/tuvo/sysop-guide.md usr/share/doc/tuvo/examples/board.txt \
            usr/share/doc/tuvo/examples/veldran.socket usr/share/doc/tuvo/examples/guest.sh; do
  [ -e "$root/$path" ] || { echo "the package lacks /$path" >&2; exit 1; }
done
man -l "$root/usr/share/man/man1/veldran.1.gz" >/dev/null

# The demo board with a remote caller on line, the door copied beside its picture as the
# sysop installs it.
cp -r "$root/usr/share/doc/tuvo/examples" "$work/demo"
sed -i 's/^exitinfo BaudRate = 0$/exitinfo BaudRate = 38400/' "$work/demo/board.txt"
"$root/usr/bin/mkboard" "$work/demo/board.txt" "$work/board"
cp "$root/usr/bin/veldran" "$work/board/doors/veldran/"
cp "$work/board/EXITINFO.BBS" "$work/exitinfo.before"
status=0
(cd "$work/board" && { sleep 3; printf ' '; sleep 1; } |
  RA="$work/board" TUVO_FOSSIL=stdio TUVO_CONSOLE=none timeout 60 doors/veldran/veldran >"$work/caller.bin") ||
  status=$?
if [ $status -ne 0 ]; then
  echo "the installed veldran ended with $status" >&2
  exit 1
fi
# The names are drawn in three colours: the text without its escape sequences.
if ! sed 's/\x1b\[[0-9;]*[A-Za-z]//g' "$work/caller.bin" | grep -aq Kestrel; then
  echo "the caller did not see the board's last callers" >&2
  exit 1
fi
if cmp -s "$work/exitinfo.before" "$work/board/EXITINFO.BBS"; then
  echo "the caller's record was not written back" >&2
  exit 1
fi
echo "== the installed veldran ran on the demo board"
