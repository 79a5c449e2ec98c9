#!/usr/bin/env bash
# The door idle at its prompt animation, with a local caller and with a remote one (the
# caller on a socket pair, TUVO_FOSSIL=fd:3+raw; both with the sysop's screen in a
# pseudo-terminal, read all the time), beside bench/socket_poller.c, a program that only
# polls a socket every 55 ms. All three run at once. After 2 seconds for the start:
#  - processor time (schedstat) of each over SECONDS_TO_MEASURE seconds (default 20), the
#    doors' against the poller's: goal at most twice;
#  - system calls of each door over the next SECONDS_TO_MEASURE seconds (strace -c -f):
#    goal at most 2 a tick (18.2 ticks a second).
#
#   bench/door_idle_syscalls.sh [build-dir]     (needs veldran, mkboard, strace and cc)
set -euo pipefail
bench_dir=$(cd "$(dirname "$0")" && pwd)
source "$bench_dir/demo_board.sh"
seconds=${SECONDS_TO_MEASURE:-20}
"$bin/tools/mkboard" "$top/demo/board.txt" "$work/remote" >/dev/null
cp "$bin/veldran" "$work/remote/doors/veldran/veldran"
python3 - "$work/remote/EXITINFO.BBS" <<'PY'
import struct, sys
with open(sys.argv[1], "r+b") as f:
    f.write(struct.pack("<H", 2400))  # the caller on line is remote
PY
cc -O2 -o "$work/socket_poller" "$bench_dir/socket_poller.c"

TERM=xterm-256color PYTHONPATH="$bench_dir" python3 - "$work" "$seconds" <<'PY'
import os, pty, select, socket, subprocess, sys, time, fcntl, termios, struct, signal
from process_cpu import cpu_seconds

work, seconds = sys.argv[1], float(sys.argv[2])
caller, line = socket.socketpair()

def start_door(board, remote):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(board)  # the board runs its doors from its own directory
        os.environ["RA"] = board
        if remote:
            os.dup2(line.fileno(), 3)
            os.environ["TUVO_FOSSIL"] = "fd:3+raw"
        os.execv(board + "/doors/veldran/veldran", ["veldran"])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd

local_pid, local_fd = start_door(work + "/board", False)
remote_pid, remote_fd = start_door(work + "/remote", True)
line.close()
poller = subprocess.Popen([work + "/socket_poller"])

def drain(until):
    while True:
        left = until - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select([local_fd, remote_fd, caller], [], [], left)
        for r in ready:
            try:
                os.read(r, 65536) if r != caller else caller.recv(65536)
            except OSError:
                pass

drain(time.monotonic() + 2.0)
pids = {"local": local_pid, "remote": remote_pid, "poller": poller.pid}
before = {k: cpu_seconds(p) for k, p in pids.items()}
start = time.monotonic()
drain(start + seconds)
wall = time.monotonic() - start
share = {k: 100.0 * (cpu_seconds(p) - before[k]) / wall for k, p in pids.items()}

traces = {k: subprocess.Popen(["strace", "-c", "-f", "-o", "%s/%s.strace" % (work, k), "-p", str(pids[k])],
                              stderr=subprocess.DEVNULL) for k in ("local", "remote")}
time.sleep(0.5)  # attached
start = time.monotonic()
drain(start + seconds)
traced = time.monotonic() - start
for t in traces.values():
    t.send_signal(signal.SIGINT)
    t.wait()

def total_calls(path):
    with open(path) as f:
        for row in f:
            if row.strip().endswith("total"):
                return int(row.split()[3])  # % time, seconds, usecs/call, calls
    return 0

poller.kill()
poller.wait()
os.write(local_fd, b" ")
caller.send(b" ")
drain(time.monotonic() + 5.0)
for p in (local_pid, remote_pid):
    os.waitpid(p, 0)

print("processor time over %.0f s: poller %.3f%% of a core" % (wall, share["poller"]))
for k in ("local", "remote"):
    calls = total_calls("%s/%s.strace" % (work, k))
    print("door idle, %-6s: %.3f%% of a core, %.2fx the poller (goal at most 2); %.1f system calls a second, "
          "%.2f a tick (goal at most 2)" % (k, share[k], share[k] / share["poller"] if share["poller"] else 0,
                                             calls / traced, calls / traced / 18.2))
PY
