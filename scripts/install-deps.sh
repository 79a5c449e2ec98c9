#!/usr/bin/env bash
# Installs the Debian packages that a build needs. Safe to run again: nothing is installed
# when everything is there already.
#
#   scripts/install-deps.sh [full|door|package]
#
# full (the default): both programs, the tests, both test builds (g++ and clang with the
#   sanitizers and libFuzzer), the benchmarks and the tools the end-to-end tests drive.
# door: the door, its kit and mkboard alone (cmake -DTUVO_INFO=OFF, or the ci preset):
#   no AdPlug, no SDL2, no test libraries.
# package: full, and what `cpack -G DEB` and the package checks (lintian) need.
set -euo pipefail

build=${1:-full}
door=(cmake ninja-build g++ pkg-config libtelnet-dev)
full=("${door[@]}" clang libclang-rt-14-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      libvterm-dev libadplug-dev libsdl2-dev zlib1g-dev
      tmux telnet socat strace adplay python3)
case "$build" in
  door) packages=("${door[@]}") ;;
  full) packages=("${full[@]}") ;;
  package) packages=("${full[@]}" dpkg-dev file lintian) ;;
  *) echo "usage: install-deps.sh [full|door|package]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "You are not root and sudo is not installed. Install them as root:" >&2
    echo "  su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" >&2
    echo "then run this again." >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
