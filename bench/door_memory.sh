#!/usr/bin/env bash
# The door's memory at its prompt animation (local caller, the sysop's screen in a
# pseudo-terminal, read all the time):
#  - the resident size (VmRSS) and proportional size (Pss) of one idle door, and of 8 doors at
#    once (each on a board of its own);
#  - one door idle for IDLE_SECONDS (default 600): its resident size and descriptors sampled
#    every 5 s, the growth from the first sample to the largest; the kit's default hook ends
#    a session after 4 idle minutes, so this door is bench/door_without_idle_limit (the same
#    picture, list and animation, the inactivity hook cleared); 0 skips it;
#  - SESSIONS sessions one after another on one node (default 1000; 0 skips them): each one's resident size
#    and descriptors at the prompt, and the board's files (count and bytes, the log apart,
#    which gains its lines per session by design) before and after.
# Goal: nothing grows.
#
#   bench/door_memory.sh [build-dir]     (needs veldran and mkboard)
set -euo pipefail
bench_dir=$(cd "$(dirname "$0")" && pwd)
source "$bench_dir/demo_board.sh"
for i in 1 2 3 4 5 6 7 8; do
  "$bin/tools/mkboard" "$top/demo/board.txt" "$work/board$i" >/dev/null
  cp "$bin/veldran" "$work/board$i/doors/veldran/veldran"
done
cp "$bin/bench/door_without_idle_limit" "$work/board1/doors/veldran/door_without_idle_limit"

TERM=xterm-256color python3 - "$work" "${IDLE_SECONDS:-600}" "${SESSIONS:-1000}" <<'PY'
import os, pty, select, sys, time, fcntl, termios, struct

work, idle_seconds, sessions = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])

def start_door(board, program="veldran"):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(board)  # the board runs its doors from its own directory
        os.environ["RA"] = board
        os.execv(board + "/doors/veldran/" + program, [program])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd

def drain(fds, until):
    while fds:  # until the time, or until every screen has ended
        left = until - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select(fds, [], [], left)
        for r in ready:
            try:
                os.read(r, 65536)
            except OSError:
                fds = [f for f in fds if f != r]

def status_kb(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for row in f:
            if row.startswith(field + ":"):
                return int(row.split()[1])
    return 0

def pss_kb(pid):
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for row in f:
            if row.startswith("Pss:"):
                return int(row.split()[1])
    return 0

def descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))

def end(doors):
    for pid, fd in doors:
        os.write(fd, b" ")
    drain([fd for _, fd in doors], time.monotonic() + 4.0)
    for pid, fd in doors:
        os.waitpid(pid, 0)
        os.close(fd)

def board_files(board):
    count, size, log = 0, 0, 0
    for root, _, names in os.walk(board):
        for n in names:
            path = os.path.join(root, n)
            if n.upper().endswith(".LOG"):
                log += os.path.getsize(path)
            else:
                count += 1
                size += os.path.getsize(path)
    return count, size, log

# One door, then 8 at once.
door = start_door(work + "/board1")
drain([door[1]], time.monotonic() + 2.0)
print("one idle door: VmRSS %d KiB, Pss %d KiB" % (status_kb(door[0], "VmRSS"), pss_kb(door[0])))
end([door])
doors = [start_door(work + "/board%d" % i) for i in range(1, 9)]
drain([fd for _, fd in doors], time.monotonic() + 3.0)
rss = [status_kb(pid, "VmRSS") for pid, _ in doors]
pss = [pss_kb(pid) for pid, _ in doors]
print("8 idle doors at once: VmRSS %d KiB together (%d-%d each), Pss %d KiB together" % (sum(rss), min(rss), max(rss), sum(pss)))
end(doors)

# A long idle session, with no inactivity limit.
def idle_session():
    door = start_door(work + "/board1", "door_without_idle_limit")
    drain([door[1]], time.monotonic() + 2.0)
    samples = []
    start = time.monotonic()
    ended_itself = False
    while True:
        rss = status_kb(door[0], "VmRSS")
        if rss == 0:  # the session ended by itself
            ended_itself = True
            break
        samples.append((rss, descriptors(door[0])))
        if time.monotonic() - start >= idle_seconds:
            break
        drain([door[1]], min(start + idle_seconds, time.monotonic() + 5.0))
    lived = time.monotonic() - start
    if ended_itself:
        drain([door[1]], time.monotonic() + 1.0)
        os.waitpid(door[0], 0)
        os.close(door[1])
    else:
        end([door])
    at_minute = lambda m: samples[min(len(samples) - 1, m * 12)][0]
    print("idle for %.0f s%s: VmRSS %d KiB at the start, %d KiB at most, %d KiB at the last sample (growth %d KiB; "
          "at minutes 1, 5, 10: %d, %d, %d KiB); descriptors %d, at most %d"
          % (lived, " (then the session ended by itself)" if ended_itself else "", samples[0][0],
             max(s[0] for s in samples), samples[-1][0], max(s[0] for s in samples) - samples[0][0],
             at_minute(1), at_minute(5), at_minute(10), samples[0][1], max(s[1] for s in samples)))

if idle_seconds > 0:
    idle_session()

# Sessions one after another on one node.
if sessions <= 0:
    sys.exit(0)
board = work + "/board2"
files_before = board_files(board)
seen = []
for n in range(sessions):
    pid, fd = start_door(board)
    drain([fd], time.monotonic() + 0.3)  # the picture is shown, the animation plays
    seen.append((status_kb(pid, "VmRSS"), descriptors(pid)))
    end([(pid, fd)])
    if (n + 1) % 100 == 0:
        print("  session %d: VmRSS %d KiB, descriptors %d" % (n + 1, seen[-1][0], seen[-1][1]), flush=True)
files_after = board_files(board)
first = seen[:10]
last = seen[-10:]
print("%d sessions on one node: VmRSS of the first ten %d-%d KiB, of the last ten %d-%d KiB; descriptors %d-%d, last ten %d-%d"
      % (sessions, min(s[0] for s in first), max(s[0] for s in first), min(s[0] for s in last), max(s[0] for s in last),
         min(s[1] for s in first), max(s[1] for s in first), min(s[1] for s in last), max(s[1] for s in last)))
print("  the board's files: %d (%d bytes) before, %d (%d bytes) after; the log %d bytes before, %d after (%.0f a session)"
      % (files_before[0], files_before[1], files_after[0], files_after[1], files_before[2], files_after[2],
         (files_after[2] - files_before[2]) / max(sessions, 1)))
PY
