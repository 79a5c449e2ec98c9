#!/usr/bin/env bash
# Builds the Debian packages from the release build (tuvo for sysops, libtuvo-dev for door
# authors), holds both to lintian with no errors and no warnings, unpacks the programs into a
# temporary root and runs what they installed: mkboard writes the demo board from the
# installed examples, and the installed veldran shows that board's callers to a caller on its
# standard input and output, and serves two boards from one installed copy.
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

# A sysop's upgrade and removal, with dpkg on a root of its own: another package's files are
# there first; an older tuvo (with a file the new one no longer ships) is installed, then
# upgraded, the kit added, both removed. What is left must be the other package's files alone,
# unchanged.
system="$work/system"
mkdir -p "$system/var/lib/dpkg/info" "$system/var/lib/dpkg/updates" "$system/var/lib/dpkg/triggers"
touch "$system/var/lib/dpkg/status" "$system/var/lib/dpkg/available"
# The dependencies are not in that root: their warnings are shown only when dpkg fails.
dpkg_root() {
  dpkg --root="$system" --force-not-root --force-depends --force-script-chrootless "$@" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; return 1; }
}
make_package() {  # <dir> <name> <version>: a package of what <dir>/root holds
  mkdir -p "$1/root/DEBIAN"
  printf 'Package: %s\nVersion: %s\nArchitecture: all\nMaintainer: Check <check@tuvo.example.org>\nDescription: a package of the check\n' \
    "$2" "$3" >"$1/root/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$1/root" "$1/$2_$3.deb" >/dev/null
}
mkdir -p "$work/other/root/usr/share/doc/other" "$work/other/root/usr/bin"
echo "another package's file" >"$work/other/root/usr/share/doc/other/README"
echo "#!/bin/sh" >"$work/other/root/usr/bin/other-tool"
make_package "$work/other" other 1.0
dpkg_root -i "$work/other/other_1.0.deb"
( cd "$system" && find . -path ./var -prune -o -print | sort ) >"$work/files.before"
mkdir -p "$work/older"
dpkg-deb -R "$deb" "$work/older/root"
sed -i 's/^Version: .*/Version: 0.9.0-1/' "$work/older/root/DEBIAN/control"
echo "#!/bin/sh" >"$work/older/root/usr/share/doc/tuvo/examples/old-launcher"
rm -f "$work/older/root/DEBIAN/md5sums"
dpkg-deb --root-owner-group -b "$work/older/root" "$work/older/tuvo_0.9.0-1.deb" >/dev/null
dpkg_root -i "$work/older/tuvo_0.9.0-1.deb"
dpkg_root -i "$deb"
[ ! -e "$system/usr/share/doc/tuvo/examples/old-launcher" ] ||
  { echo "the upgrade left a file of the older version behind" >&2; exit 1; }
dpkg_root -i "$dev_deb"
dpkg_root -r libtuvo-dev tuvo
( cd "$system" && find . -path ./var -prune -o -print | sort ) >"$work/files.after"
if ! diff -u "$work/files.before" "$work/files.after" >&2; then
  echo "installing, upgrading and removing the packages left files behind or took others' away" >&2
  exit 1
fi
dpkg --root="$system" -V other || { echo "another package's files were changed" >&2; exit 1; }
echo "== upgraded from an older version and removed: nothing left, nothing else touched"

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

# One installed copy for many boards: /usr/bin/veldran run in place, its picture and prompt in
# each board's own door directory, named once by the option and once by the variable.
run_in_place() {  # <board> <how>: how is "option" or "variable"
  local board=$1 data="$1/doors/veldran" status=0
  local -a option=()
  local -a variable=()
  if [ "$2" = option ]; then option=(--data-dir="$data"); else variable=(TUVO_DATA_DIR="$data"); fi
  (cd "$board" && { sleep 3; printf ' '; sleep 1; } |
    env RA="$board" TUVO_FOSSIL=stdio TUVO_CONSOLE=none "${variable[@]}" \
      timeout 60 "$root/usr/bin/veldran" "${option[@]}" >"$work/caller-$2.bin") || status=$?
  if [ $status -ne 0 ] || ! sed 's/\x1b\[[0-9;]*[A-Za-z]//g' "$work/caller-$2.bin" | grep -aq Kestrel; then
    echo "the installed veldran, run in place with the data directory named by the $2, did not serve $board ($status)" >&2
    exit 1
  fi
}
for how in option variable; do
  "$root/usr/bin/mkboard" "$work/demo/board.txt" "$work/board-$how"
  rm -f "$work/board-$how/doors/veldran/veldran"
  run_in_place "$work/board-$how" "$how"
done
echo "== one installed veldran served two boards"
