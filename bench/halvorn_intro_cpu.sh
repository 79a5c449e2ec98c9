#!/bin/sh
# Processor time and terminal output of halvorn during its intro.
#
#   bench/halvorn_intro_cpu.sh [BUILD_DIR] [SECONDS]
#
# Runs BUILD_DIR/halvorn (default build/) in a pseudo-terminal of 80x25 for SECONDS (default
# 30) of the intro, twice: with the music on SDL's dummy sound device (the emulator renders
# every sample, as with a sound card) and with no sound device at all (the player's tick
# thread only). Reports the processor time as a share of one core (goal: under 5%) and the
# bytes a second written to the terminal (goal: under 30 KB/s) and how often a second the
# main thread wakes (goal: about 90 at most), then ends the program with SIGTERM.
# COLORTERM=truecolor in the environment makes the presenter use 24-bit colour.
set -eu
build=${1:-build}
seconds=${2:-30}
binary=$build/halvorn
[ -x "$binary" ] || { echo "no $binary: build first" >&2; exit 1; }

run() {
  label=$1
  driver=$2
  python3 - "$binary" "$seconds" "$label" "$driver" <<'PY'
import fcntl, os, pty, select, signal, struct, sys, termios, time
binary, seconds, label, driver = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
env = dict(os.environ)
env["SDL_AUDIODRIVER"] = driver
env.setdefault("TERM", "xterm")
pid, fd = pty.fork()
if pid == 0:
    os.execve(binary, [binary], env)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
os.kill(pid, signal.SIGWINCH)

def cpu_seconds():
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def main_thread_wakes():
    # Times the main thread went to sleep and was woken (voluntary context switches).
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0

def drain(until):
    n = 0
    while True:
        left = until - time.monotonic()
        if left <= 0:
            return n
        r, _, _ = select.select([fd], [], [], left)
        if r:
            try:
                n += len(os.read(fd, 65536))
            except OSError:
                return n

drain(time.monotonic() + 2.0)  # start-up and the first fade out of the way
cpu0, wakes0, t0 = cpu_seconds(), main_thread_wakes(), time.monotonic()
written = drain(t0 + seconds)
cpu1, wakes1, t1 = cpu_seconds(), main_thread_wakes(), time.monotonic()
os.kill(pid, signal.SIGTERM)
drain(time.monotonic() + 1.0)
os.waitpid(pid, 0)
wall = t1 - t0
print(f"{label:<22} processor {100 * (cpu1 - cpu0) / wall:5.2f}% of one core   "
      f"terminal {written / wall / 1024:6.2f} KB/s   main thread {(wakes1 - wakes0) / wall:5.1f} wakes/s   ({wall:.1f} s)")
PY
}

run "sound device (dummy)" dummy
run "no sound device" no-such-driver
