#!/usr/bin/env bash
# Processor time of the door during its prompt animation with a remote caller: veldran runs
# on the demo board with the caller on a socket pair (TUVO_FOSSIL=fd:3) and the sysop's
# screen in a pseudo-terminal, both read all the time; after 2 seconds for the start and the
# picture, the processor time it uses in 10 seconds is reported as a percentage of one core.
# Goal: at most 0.3%.
#
#   bench/door_remote_cpu.sh [build-dir]     (default build/release; needs veldran and mkboard)
set -euo pipefail
bench_dir=$(cd "$(dirname "$0")" && pwd)
source "$bench_dir/demo_board.sh"
seconds=${SECONDS_TO_MEASURE:-10}
# The caller on line is remote at 2400 bit/s.
CallerSpeed 2400

cd "$work/board"  # the board runs its doors from its own directory
RA="$work/board" TERM=xterm-256color PYTHONPATH="$bench_dir" python3 - "$door_dir/veldran" "$seconds" <<'PY'
import os, pty, select, socket, sys, time, fcntl, termios, struct

door, seconds = sys.argv[1], float(sys.argv[2])
caller, line = socket.socketpair()
pid, fd = pty.fork()
if pid == 0:
    os.dup2(line.fileno(), 3)
    os.environ["TUVO_FOSSIL"] = "fd:3+raw"
    os.execv(door, [door])
line.close()
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
from process_cpu import cpu_seconds, wakes

received = 0
def drain(until):
    global received
    while True:
        left = until - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select([fd, caller], [], [], left)
        for r in ready:
            try:
                data = os.read(fd, 65536) if r == fd else caller.recv(65536)
                if r == caller:
                    received += len(data)
            except OSError:
                return

drain(time.monotonic() + 2.0)
start_cpu, start_wakes, start, start_bytes = cpu_seconds(pid), wakes(pid), time.monotonic(), received
drain(start + seconds)
used = cpu_seconds(pid) - start_cpu
woken = wakes(pid) - start_wakes
wall = time.monotonic() - start
try:
    caller.send(b" ")
except OSError:
    pass
drain(time.monotonic() + 5.0)
_, status = os.waitpid(pid, 0)
print("door cpu with a remote caller: %.3f%% of one core (%.3f s over %.1f s, %.0f wakes/s, %d bytes to the caller), exit %d, goal <= 0.3%%"
      % (100.0 * used / wall, used, wall, woken / wall, received - start_bytes, os.waitstatus_to_exitcode(status)))
PY
