#!/usr/bin/env bash
# The caller's throughput while a sysop's console client is attached and never reads, beside
# the same door with no client, in one run: a 4 MB picture to a remote caller on a socket
# pair (TUVO_CONSOLE=socket:PATH, no terminal). The door must not wait for the console.
#
#   bench/console_stalled_client.sh [build-dir]   (default build/release)
set -euo pipefail
source "$(dirname "$0")/demo_board.sh"
CallerSpeed 38400
python3 - "$door_dir/VELDRAN.ANS" <<'PY'
import os, sys
line = b"".join(b"\x1b[%d;%dm%s" % (30 + i % 8, 40 + (i // 8) % 8, b"#" * 9) for i in range(8)) + b"\r\n"
with open(sys.argv[1], "wb") as f:
    f.write(line * (int(float(os.environ.get("PICTURE_MB", "4")) * 1024 * 1024) // len(line)))
PY

cd "$work/board"
RA="$work/board" python3 - "$door_dir/veldran" "$work/console/node1.sock" <<'PY'
import os, socket, sys, time

door, sock_path = sys.argv[1], sys.argv[2]
picture_bytes = os.path.getsize(os.path.join(os.path.dirname(door), "VELDRAN.ANS"))

def run(stalled):
    caller, line = socket.socketpair()
    env = dict(os.environ, TUVO_FOSSIL="fd:3+raw", TUVO_CONSOLE="socket:" + sock_path)
    pid = os.fork()
    if pid == 0:
        os.setsid()
        os.dup2(line.fileno(), 3)
        null = os.open("/dev/null", os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(null, fd)
        os.execve(door, [door], env)
    line.close()
    client = None
    start = time.monotonic()
    received = 0
    while True:
        if stalled and client is None and os.path.exists(sock_path):
            client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            client.connect(sock_path)
            client.sendall(b"attach truecolor\n")  # and then never a read
        caller.settimeout(30)
        data = caller.recv(1 << 16)
        if not data:
            break
        received += len(data)
        if received >= picture_bytes:  # the whole picture has arrived
            break
    seconds = time.monotonic() - start
    os.kill(pid, 15); os.waitpid(pid, 0)
    if client: client.close()
    caller.close()
    return received / seconds / 1e6, client is not None

plain, _ = run(False)
stalled, attached = run(True)
print("caller's throughput, 4 MB picture: no console client %.1f MB/s, a client that never reads %.1f MB/s (attached: %s)" % (plain, stalled, attached))
print("ratio %.2f (the door must not wait for the console: about 1)" % (stalled / plain))
PY
