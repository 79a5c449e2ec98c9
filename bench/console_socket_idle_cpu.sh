#!/usr/bin/env bash
# Processor time of a node without a terminal during its prompt animation, once with
# TUVO_CONSOLE=none and once serving its console on a socket with no sysop attached, in one
# run: the socket must not cost more than 0.2% of a core.
#
#   bench/console_socket_idle_cpu.sh [build-dir]   (default build/release)
set -euo pipefail
source "$(dirname "$0")/demo_board.sh"
seconds=${SECONDS_TO_MEASURE:-10}
cd "$work/board"
RA="$work/board" python3 - "$door_dir/veldran" "$seconds" "$work/board/tuvo/node1.sock" <<'PY'
import os, subprocess, sys, time

door, seconds, sock = sys.argv[1], float(sys.argv[2]), sys.argv[3]
ticks_per_s = os.sysconf("SC_CLK_TCK")

def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])

def measure(console):
    env = dict(os.environ, TUVO_CONSOLE=console)
    p = subprocess.Popen([door], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True)
    time.sleep(1.0)  # picture and list
    start = cpu_ticks(p.pid); t0 = time.monotonic()
    time.sleep(seconds)
    used = (cpu_ticks(p.pid) - start) / ticks_per_s
    wall = time.monotonic() - t0
    served = os.path.exists(sock)
    p.terminate(); p.wait()
    return 100.0 * used / wall, served

none, _ = measure("none")
socket, served = measure("socket")
print("idle processor time, no sysop attached: none %.2f%%  socket %.2f%%  (socket served: %s)" % (none, socket, served))
print("difference %.2f%% of a core (limit 0.20%%)" % (socket - none))
PY
