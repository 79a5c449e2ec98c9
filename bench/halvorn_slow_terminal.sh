#!/bin/sh
# halvorn on a slow terminal: the change from the menu to the logo screen (the [ENTER] flash,
# the fade to black, the logo screen drawn), in 24-bit colour, once with a terminal that reads
# at once and once with one that reads only RATE bytes a second (a pseudo-terminal read
# slowly, as an SSH link or a serial console takes it).
#
#   bench/halvorn_slow_terminal.sh [BUILD_DIR] [RATE]
#
# Reports, for each, the bytes the terminal received from Enter until the logo screen's title
# arrived and the wall time that took. Limit: on the slow terminal the change takes no more
# than twice its time on the fast one plus one second (the program's own time for the change
# is about 1.2 s: the flash and 64 fade steps at 70 Hz).
set -eu
build=${1:-build/release}
rate=${2:-20000}
binary=$build/halvorn
[ -x "$binary" ] || { echo "no $binary: build first" >&2; exit 1; }

python3 - "$binary" "$rate" <<'PY'
import fcntl, os, pty, select, signal, struct, sys, termios, time

binary, slow_rate = sys.argv[1], int(sys.argv[2])
TITLE = "KεWL L0G0".encode()
TICK_S = 0.01

def run(rate):
    env = dict(os.environ, COLORTERM="truecolor", TERM="xterm-256color", SDL_AUDIODRIVER="dummy")
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execve(binary, [binary], env)
    budget = rate * TICK_S if rate else 1 << 20

    def read_for(seconds, stop=None):
        """Reads at most `budget` bytes a tick for `seconds`; returns (bytes, last read full)."""
        got = bytearray()
        end = time.monotonic() + seconds
        full = False
        while time.monotonic() < end:
            tick_end = time.monotonic() + TICK_S
            taken = 0
            while taken < budget:
                left = tick_end - time.monotonic()
                if left <= 0 or not select.select([fd], [], [], left)[0]:
                    break
                try:
                    chunk = os.read(fd, int(min(budget - taken, 65536)))
                except OSError:
                    return got, False
                taken += len(chunk)
                got += chunk
                if stop and stop in got:
                    return got, True
            full = taken >= budget
            if time.monotonic() < tick_end:
                time.sleep(tick_end - time.monotonic())
        return got, full

    read_for(1.5)
    os.write(fd, b"x")  # leaves the intro
    # Until the terminal has caught up with the menu (the marquee alone is far below the rate).
    for _ in range(200):
        _, full = read_for(0.5)
        if not full:
            break
    start = time.monotonic()
    os.write(fd, b"\r")  # entry 1: the logo screen
    got, found = read_for(60, TITLE)
    elapsed = time.monotonic() - start
    os.kill(pid, signal.SIGTERM)
    try:
        while read_for(0.2)[0]:
            pass
    except OSError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    if not found:
        sys.exit("the logo screen never arrived")
    return len(got), elapsed

fast_bytes, fast_s = run(0)
slow_bytes, slow_s = run(slow_rate)
print(f"fast terminal:         {fast_bytes:8d} bytes  {fast_s:6.2f} s")
print(f"terminal at {slow_rate // 1000} KB/s:   {slow_bytes:8d} bytes  {slow_s:6.2f} s   "
      f"(limit {2 * fast_s + 1:.2f} s)")
PY
