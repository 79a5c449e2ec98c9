#!/usr/bin/env bash
# The door idle at its prompt animation, three ways at once, beside bench/socket_poller.c (a
# program that only polls a socket every 55 ms, the floor of any program that wakes every
# tick) and bench/frame_floor.c (one that polls its standard input and writes a frame of the
# animation's size to its standard output every tick, run on a terminal and on a socket pair:
# the kernel's part of a local and of a remote door's tick):
#  - local: a local caller, the sysop's screen in a pseudo-terminal;
#  - remote, no screen: the caller on a socket pair (TUVO_FOSSIL=fd:3+raw), TUVO_CONSOLE=none,
#    as most Linux boards run their doors;
#  - remote + screen: the same caller with the sysop's screen in a pseudo-terminal too.
# Every screen and the callers are read all the time. After 2 seconds for the start:
#  - processor time (schedstat) of each over SECONDS_TO_MEASURE seconds (default 20), in
#    WINDOWS windows (default 5), and the wakes a second; each door's against the poller's of
#    the same window: goal at most twice. The median of the windows is the figure (one window
#    where the machine was busy elsewhere moves it little), the whole time's ratio and the
#    windows' range beside it;
#  - then each door alone (the others and the floors stopped) beside the poller, as a door
#    wakes on a board: programs that wake at the same moment share that wake's cost, and
#    the doors, which all wake at the ticks of the time of day, would share theirs. The same
#    windows, taken in turn (three times SECONDS_TO_MEASURE in all: the whole run stays
#    under the doors' three idle minutes, after which they warn of inactivity, up to about
#    SECONDS_TO_MEASURE=30);
#  - system calls of each door over the next SECONDS_TO_MEASURE seconds (strace -c -f): goal
#    at most 2 a tick (18.2 ticks a second, about 40 a second) locally and remotely without a
#    screen; with both screens the door writes to two descriptors each tick besides its poll,
#    so 3 a tick is that set-up's floor.
#
#   bench/door_idle_syscalls.sh [build-dir]     (needs veldran, mkboard, strace and cc)
set -euo pipefail
bench_dir=$(cd "$(dirname "$0")" && pwd)
source "$bench_dir/demo_board.sh"
seconds=${SECONDS_TO_MEASURE:-20}
windows=${WINDOWS:-5}
for board in remote screen; do
  "$bin/tools/mkboard" "$top/demo/board.txt" "$work/$board" >/dev/null
  cp "$bin/veldran" "$work/$board/doors/veldran/veldran"
  python3 - "$work/$board/EXITINFO.BBS" <<'PY'
import struct, sys
with open(sys.argv[1], "r+b") as f:
    f.write(struct.pack("<H", 2400))  # the caller on line is remote
PY
done
cc -O2 -o "$work/socket_poller" "$bench_dir/socket_poller.c"
cc -O2 -o "$work/frame_floor" "$bench_dir/frame_floor.c"

TERM=xterm-256color PYTHONPATH="$bench_dir" python3 - "$work" "$seconds" "$windows" <<'PY'
import os, pty, select, socket, subprocess, sys, time, fcntl, termios, struct, signal, statistics
from process_cpu import cpu_seconds, wakes

work, seconds, windows = sys.argv[1], float(sys.argv[2]), max(1, int(sys.argv[3]))
TICKS_A_SECOND = 18.2

def start_door(board, line, screen):
    """The door from the board's own directory; the caller on line (None: local); the
    sysop's screen in a pseudo-terminal or none. Returns its pid and what to read."""
    def run():
        os.chdir(board)
        os.environ["RA"] = board
        if line is not None:
            os.dup2(line.fileno(), 3)
            os.environ["TUVO_FOSSIL"] = "fd:3+raw"
        os.execv(board + "/doors/veldran/veldran", ["veldran"])
    if screen:
        pid, fd = pty.fork()
        if pid == 0:
            run()
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        return pid, fd
    pid = os.fork()
    if pid == 0:
        devnull = os.open("/dev/null", os.O_RDWR)
        for std in (0, 1, 2):
            os.dup2(devnull, std)
        os.environ["TUVO_CONSOLE"] = "none"
        run()
    return pid, None

callers = {}
doors = {}
screens = {}
for name, board, remote, screen in (("local", "board", False, True), ("remote, no screen", "remote", True, False),
                                    ("remote + screen", "screen", True, True)):
    line = None
    if remote:
        callers[name], line = socket.socketpair()
    doors[name], screens[name] = start_door(work + "/" + board, line, screen)
    if line is not None:
        line.close()
poller = subprocess.Popen([work + "/socket_poller"])
floor_pid, floor_screen = pty.fork()
if floor_pid == 0:
    os.execv(work + "/frame_floor", ["frame_floor"])
floor_caller, floor_line = socket.socketpair()
line_floor = subprocess.Popen([work + "/frame_floor"], stdin=floor_line, stdout=floor_line)
floor_line.close()
readable = [fd for fd in screens.values() if fd is not None] + list(callers.values()) + [floor_screen, floor_caller]

def drain(until):
    while True:
        left = until - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select(readable, [], [], left)
        for r in ready:
            try:
                r.recv(65536) if isinstance(r, socket.socket) else os.read(r, 65536)
            except OSError:
                pass

drain(time.monotonic() + 2.0)
pids = dict(doors, poller=poller.pid, floor=floor_pid, line_floor=line_floor.pid)
cpu_start = {k: cpu_seconds(p) for k, p in pids.items()}
wakes_before = {k: wakes(p) for k, p in pids.items()}
start = time.monotonic()
window_ratios = {k: [] for k in pids}  # each one's time against the poller's, window by window
for w in range(windows):
    window_start, cpu_before = time.monotonic(), {k: cpu_seconds(p) for k, p in pids.items()}
    drain(start + seconds * (w + 1) / windows)
    used = {k: cpu_seconds(p) - cpu_before[k] for k, p in pids.items()}
    for k in pids:
        window_ratios[k].append(used[k] / used["poller"] if used["poller"] > 0 else 0.0)
wall = time.monotonic() - start
share = {k: 100.0 * (cpu_seconds(p) - cpu_start[k]) / wall for k, p in pids.items()}
woken = {k: (wakes(p) - wakes_before[k]) / wall for k, p in pids.items()}

# Programs that wake at the same moment share the cost of that wake (the doors all wake at
# the ticks of the time of day, the poller and the floors every 55 ms from their start, so
# they meet and part as the run goes on). A door on a board wakes alone: each door again,
# the other doors and the floors stopped, beside the poller, for the same time in windows
# taken in turn.
stopped = [p for k, p in pids.items() if k != "poller"]
for p in stopped:
    os.kill(p, signal.SIGSTOP)
alone_ratios = {k: [] for k in doors}
for w in range(windows):
    for name, pid in doors.items():
        os.kill(pid, signal.SIGCONT)
        drain(time.monotonic() + 0.5)  # the ticks it missed caught up
        before = cpu_seconds(pid), cpu_seconds(poller.pid)
        drain(time.monotonic() + seconds / windows)
        used = cpu_seconds(pid) - before[0], cpu_seconds(poller.pid) - before[1]
        alone_ratios[name].append(used[0] / used[1] if used[1] > 0 else 0.0)
        os.kill(pid, signal.SIGSTOP)
for p in stopped:
    os.kill(p, signal.SIGCONT)
os.kill(floor_pid, signal.SIGKILL)
os.waitpid(floor_pid, 0)
line_floor.kill()
line_floor.wait()
readable.remove(floor_screen)
readable.remove(floor_caller)

def trace_file(name):
    return "%s/%s.strace" % (work, name.replace(" ", "_").replace(",", "").replace("+", "and"))

start = time.monotonic()  # strace counts from its attach on
traces = {k: subprocess.Popen(["strace", "-c", "-f", "-o", trace_file(k), "-p", str(p)], stderr=subprocess.DEVNULL)
          for k, p in doors.items()}
drain(start + seconds)
traced = time.monotonic() - start
for t in traces.values():
    t.send_signal(signal.SIGINT)
    t.wait()

def calls_by_name(path):
    """The system calls strace counted: {name: calls}, with "total"."""
    counted = {}
    with open(path) as f:
        for row in f:
            cells = row.split()
            if len(cells) >= 5 and cells[0][0].isdigit():
                counted[cells[-1]] = int(cells[3])  # % time, seconds, usecs/call, calls, [errors,] name
    return counted

poller.kill()
poller.wait()
for name, pid in doors.items():
    if screens[name] is not None:
        os.write(screens[name], b" ")
    else:
        callers[name].send(b" ")
drain(time.monotonic() + 5.0)
for pid in doors.values():
    os.waitpid(pid, 0)

def ratios(name):
    """The median of the windows' ratios to the poller, then the whole time's and the range."""
    whole = share[name] / share["poller"] if share["poller"] else 0.0
    r = window_ratios[name]
    return "%.2fx the poller (median of %d windows; whole time %.2fx, windows %.2f-%.2fx)" % (
        statistics.median(r), len(r), whole, min(r), max(r))

print("over %.0f s each; the poller: %.3f%% of a core, %.1f wakes a second" % (wall, share["poller"], woken["poller"]))
print("frame floor on a terminal    : %.3f%% of a core = %s" % (share["floor"], ratios("floor")))
print("frame floor on a socket pair : %.3f%% of a core = %s" % (share["line_floor"], ratios("line_floor")))
for name in doors:
    counted = calls_by_name(trace_file(name))
    total = counted.pop("total", 0)
    per_tick = total / traced / TICKS_A_SECOND
    goal = 3 if name == "remote + screen" else 2
    print("door idle, %-17s: %.3f%% of a core = %s (goal at most 2x), %.1f wakes a second;"
          % (name, share[name], ratios(name), woken[name]))
    r = alone_ratios[name]
    print("  %22swaking alone: %.2fx the poller (median of %d windows; windows %.2f-%.2fx)"
          % ("", statistics.median(r), len(r), min(r), max(r)))
    print("  %22s%.1f system calls a second, %.2f a tick (goal at most %d a tick, %.0f a second): %s"
          % ("", total / traced, per_tick, goal, goal * TICKS_A_SECOND,
             ", ".join("%s %.2f" % (k, v / traced / TICKS_A_SECOND)
                       for k, v in sorted(counted.items(), key=lambda kv: -kv[1]))))
PY
