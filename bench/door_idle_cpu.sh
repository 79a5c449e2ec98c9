#!/usr/bin/env bash
# Processor time of the door while it plays its prompt animation: veldran runs on the demo
# board in a pseudo-terminal for 10 seconds (after a second to draw its picture); the
# processor time it used in that time is reported as a percentage of one core. Goal: at most 0.3%.
#
#   bench/door_idle_cpu.sh [build-dir]     (default build/release; needs veldran and mkboard)
set -euo pipefail
bench_dir=$(cd "$(dirname "$0")" && pwd)
source "$bench_dir/demo_board.sh"
seconds=${SECONDS_TO_MEASURE:-10}

cd "$work/board"  # the board runs its doors from its own directory
RA="$work/board" TERM=xterm-256color PYTHONPATH="$bench_dir" python3 - "$door_dir/veldran" "$seconds" <<'PY'
import os, pty, select, sys, time, fcntl, termios, struct

door, seconds = sys.argv[1], float(sys.argv[2])
pid, fd = pty.fork()
if pid == 0:
    os.execv(door, [door])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
from process_cpu import cpu_seconds, wakes

def drain(until):
    while True:
        left = until - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                os.read(fd, 65536)
            except OSError:
                return

drain(time.monotonic() + 1.0)  # picture and list
start_cpu, start_wakes, start = cpu_seconds(pid), wakes(pid), time.monotonic()
drain(start + seconds)
used = cpu_seconds(pid) - start_cpu
woken = wakes(pid) - start_wakes
wall = time.monotonic() - start
os.write(fd, b" ")
drain(time.monotonic() + 5.0)
_, status = os.waitpid(pid, 0)
percent = 100.0 * used / wall
print("door idle cpu: %.3f%% of one core (%.3f s over %.1f s, %.0f wakes/s), exit %d, goal <= 0.3%%"
      % (percent, used, wall, woken / wall, os.waitstatus_to_exitcode(status)))
PY
