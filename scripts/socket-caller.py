#!/usr/bin/env python3
"""A caller on a socket for trying a door headless: the door gets one end of a socket pair as
TUVO_FOSSIL=fd:N, this script the other. Turns are --expect TEXT (wait until the caller's
screen, without escape sequences and telnet commands, shows TEXT) and --send KEYS, in order.
The door's exit status becomes this script's; the caller's bytes can be kept with --save.

  socket-caller.py [--timeout S] [--save FILE] (--expect TEXT | --send KEYS)... -- DOOR [ARG]...
"""
import argparse
import os
import re
import select
import socket
import subprocess
import sys
import time

ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]")
TELNET = re.compile(rb"\xff[\xfb-\xfe].|\xff[\xf0-\xfa]", re.S)


def visible(raw: bytes) -> str:
    return ESCAPES.sub(b"", TELNET.sub(b"", raw)).decode("cp437")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--save")
    parser.add_argument("--expect", action="append", dest="turns", type=lambda t: ("expect", t))
    parser.add_argument("--send", action="append", dest="turns", type=lambda t: ("send", t))
    parser.add_argument("door", nargs="+")
    args = parser.parse_args()

    ours, theirs = socket.socketpair()
    line = theirs.fileno()  # the same number in the door: pass_fds keeps it
    env = dict(os.environ, TUVO_FOSSIL=f"fd:{line}", TUVO_CONSOLE=os.environ.get("TUVO_CONSOLE", "none"))
    door = subprocess.Popen(args.door, env=env, pass_fds=(line,), stdin=subprocess.DEVNULL)
    theirs.close()

    received = b""
    seen = 0  # how far the caller's visible text has been matched by the --expect turns
    status = 0
    try:
        for kind, text in args.turns or []:
            if kind == "send":
                ours.sendall(text.encode("cp437"))
                continue
            deadline = time.monotonic() + args.timeout
            while (found := visible(received).find(text, seen)) < 0:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([ours], [], [], left)[0]:
                    print(f"socket-caller: no {text!r} from the door within {args.timeout:g} s; "
                          f"the caller saw {visible(received)[-300:]!r}", file=sys.stderr)
                    status = 1
                    break
                chunk = ours.recv(65536)
                if not chunk:
                    print(f"socket-caller: the door closed the line before {text!r}", file=sys.stderr)
                    status = 1
                    break
                received += chunk
            if status:
                break
            seen = found + len(text)
        # What the door still sends until it ends.
        ours.settimeout(args.timeout)
        try:
            while chunk := ours.recv(65536):
                received += chunk
        except (socket.timeout, ConnectionResetError):
            pass
    finally:
        ours.close()
        try:
            door_status = door.wait(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            door.kill()
            door_status = door.wait()
            print("socket-caller: the door did not end after its last turn", file=sys.stderr)
            status = 1
        if args.save:
            with open(args.save, "wb") as f:
                f.write(received)
    return status or door_status


if __name__ == "__main__":
    sys.exit(main())
