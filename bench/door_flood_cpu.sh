#!/usr/bin/env bash
# Processor time of the door while a caller floods it during the prompt animation: veldran
# runs on the demo board with a telnet caller on a socket pair (TUVO_FOSSIL=fd:3+telnet), and
# after 2 seconds for the start and the picture the caller sends telnet no-operation commands
# (IAC NOP: bytes the door must read but that are no key, so the animation goes on) at
# 10 MB/s for 10 seconds. Reported: the door's utime + stime in those seconds as a share of
# one core and the bytes it took, and beside it, measured in the same run, what reading the
# same bytes costs: dd's share for 4 KiB reads (the driver's receive buffer) plus the
# telnet decoding of that many bytes (bench/telnet_receive_bench).
# Goal: the door's share at most that of reading the bytes plus the 2% of the idle animation.
#
#   bench/door_flood_cpu.sh [build-dir]     (default build/release; needs veldran and mkboard)
set -euo pipefail
source "$(dirname "$0")/demo_board.sh"
seconds=${SECONDS_TO_MEASURE:-10}
# The caller on line is remote at 2400 bit/s.
CallerSpeed 2400

cd "$work/board"
decode_rate=$("$bin/bench/telnet_receive_bench" --benchmark_format=json 2>/dev/null |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["bytes_per_second"])')
RA="$work/board" TERM=xterm-256color python3 - "$door_dir/veldran" "$seconds" "$decode_rate" <<'PY'
import os, pty, select, socket, subprocess, sys, time, fcntl, termios, struct

door, seconds, decode_rate = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
rate = 10 * 1000 * 1000  # bytes a second
tick = 0.01
flood = b"\xff\xf1" * int(rate * tick / 2)  # IAC NOP

def run_flood(target_fd_of, peer, measure_ticks, drain_fds):
    """Sends the flood to peer for the measured seconds; returns (cpu seconds, bytes taken)."""
    peer.setblocking(False)
    start_ticks, start = measure_ticks(), time.monotonic()
    sent = 0
    next_send = start
    while time.monotonic() - start < seconds:
        now = time.monotonic()
        if now >= next_send:
            try:
                sent += peer.send(flood)
            except (BlockingIOError, InterruptedError):
                pass
            next_send += tick
        ready, _, _ = select.select(drain_fds, [], [], max(0.0, min(tick, next_send - time.monotonic())))
        for r in ready:
            try:
                os.read(r, 65536) if isinstance(r, int) else r.recv(65536)
            except (BlockingIOError, OSError):
                pass
    return (measure_ticks() - start_ticks), time.monotonic() - start, sent

ticks_per_s = os.sysconf("SC_CLK_TCK")
def ticks_of(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])

# The door.
caller, line = socket.socketpair()
pid, fd = pty.fork()
if pid == 0:
    os.dup2(line.fileno(), 3)
    os.environ["TUVO_FOSSIL"] = "fd:3+telnet"
    os.execv(door, [door])
line.close()
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
until = time.monotonic() + 2.0
while time.monotonic() < until:
    ready, _, _ = select.select([fd, caller], [], [], 0.05)
    for r in ready:
        os.read(fd, 65536) if r == fd else caller.recv(65536)
used, wall, taken = run_flood(None, caller, lambda: ticks_of(pid), [fd, caller])
door_share = 100.0 * used / ticks_per_s / wall
alive = os.waitpid(pid, os.WNOHANG) == (0, 0)
caller.setblocking(True)
try:
    caller.send(b" ")
except OSError:
    pass
end = time.monotonic() + 5.0
while time.monotonic() < end and os.waitpid(pid, os.WNOHANG) == (0, 0):
    ready, _, _ = select.select([fd, caller], [], [], 0.05)
    for r in ready:
        try:
            os.read(fd, 65536) if r == fd else caller.recv(65536)
        except OSError:
            pass
try:
    os.kill(pid, 9)
except ProcessLookupError:
    pass

# Reading the same flood in 4 KiB reads.
reader_end, feeder = socket.socketpair()
dd = subprocess.Popen(["dd", "bs=4096", "of=/dev/null", "status=none"], stdin=reader_end.fileno())
reader_end.close()
read_used, read_wall, read_taken = run_flood(None, feeder, lambda: ticks_of(dd.pid), [])
feeder.close()
dd.wait()
read_share = 100.0 * read_used / ticks_per_s / read_wall + 100.0 * (taken / wall) / decode_rate
print("door cpu under a %d MB/s telnet flood during the animation: %.2f%% of one core "
      "(%.2f MB taken in %.1f s, animation %s); reading and decoding those bytes: %.2f%%; "
      "goal <= %.2f%% (reading + 2%%)"
      % (rate // 1000000, door_share, taken / 1e6, wall, "still running" if alive else "ENDED",
         read_share, read_share + 2.0))
PY
