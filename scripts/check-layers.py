#!/usr/bin/env python3
"""Holds every include to the layer order of the design page (docs/design.md, "Layers").

From the bottom up:
  platform/                 the PC on Linux; platform/serial/ and platform/music/ are
                            components behind their public headers (platform/serial.h,
                            platform/music_player.h): other files include only those, but
                            the test doubles may reach the seams inside
  doorkit/text/             texts, numbers, dates
  doorkit/session/          the session record and the board's files
  doorkit/terminal/         what the caller sees and types, the watch
  doorkit/console/          the sysop's side
  doorkit/                  the door's start, end and main, and doorkit/door.h
  door/ info/ tools/<name>/ the programs: each on the layers below, none on another
  testing/                  the test doubles and resets: anything but tests/
A file includes files of its own layer or below. Two exceptions, since they only declare:
the kit's installed headers (<tuvo/...>, include/tuvo/), which any file may include and
which include only each other, and doorkit/door.h, which any file above platform/ may
include and which includes only platform/, doorkit/text/, tuvo/ headers and the file images
(doorkit/session/*_image.h: the byte layouts of the board's files, which include only
platform/ and each other).

Usage: check-layers.py [ROOT]   (default: the repository this script is in)
Prints each include against the order and exits 1 when there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SCANNED = ("platform", "doorkit", "door", "info", "tools", "testing", "include")
KIT_RANKS = [("doorkit/text/", 1), ("doorkit/session/", 2), ("doorkit/terminal/", 3),
             ("doorkit/console/", 4), ("doorkit/", 5)]
PROGRAM_RANK = 6
TESTING_RANK = 7
COMPONENTS = ("platform/serial/", "platform/music/")
DOOR_H = "doorkit/door.h"


def program_of(path):
    """The program folder a path belongs to: door, info or tools/<name>."""
    parts = path.split("/")
    if parts[0] == "tools" and len(parts) > 2:
        return "tools/" + parts[1]
    return parts[0]


def rank_of(path):
    """The layer of a project path, or None for paths outside the layers."""
    if path.startswith("platform/"):
        return 0
    for prefix, rank in KIT_RANKS:
        if path.startswith(prefix):
            return rank
    if path.startswith(("door/", "info/", "tools/")):
        return PROGRAM_RANK
    if path.startswith("testing/"):
        return TESTING_RANK
    return None


def is_file_image(path):
    """A header that lays out one of the board's files (doorkit/session/*_image.h)."""
    return re.fullmatch(r"doorkit/session/\w+_image\.h", path) is not None


def component_of(path):
    return next((c for c in COMPONENTS if path.startswith(c)), None)


def fault(source, target):
    """Why source may not include target, or None when it may."""
    if source.startswith("include/tuvo/"):
        return None if target.startswith("tuvo/") else "an installed tuvo/ header includes only tuvo/ headers"
    if source == DOOR_H:
        allowed = target.startswith(("platform/", "doorkit/text/", "tuvo/")) or is_file_image(target)
        return None if allowed else "doorkit/door.h includes only platform/, doorkit/text/, file images and tuvo/"
    if is_file_image(source) and not (target.startswith("platform/") or is_file_image(target)):
        return "a file image includes only platform/ and other file images"
    if target.startswith("tuvo/"):
        return None
    if target == DOOR_H and rank_of(source) not in (None, 0):
        return None
    source_rank, target_rank = rank_of(source), rank_of(target)
    if source_rank is None or target_rank is None:
        return None
    if target_rank > source_rank:
        return "includes upward"
    if source_rank == PROGRAM_RANK and target_rank == PROGRAM_RANK and program_of(source) != program_of(target):
        return "one program includes another's file"
    target_component = component_of(target)
    if target_component and source_rank < TESTING_RANK and component_of(source) != target_component:
        return "reaches into " + target_component + " past its public header"
    return None


def sources(root):
    for top in SCANNED:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def target_path(kind, text):
    """The project path an include names, or None for a library's header."""
    if text.startswith("tuvo/"):
        return text
    if kind == '"' and text.split("/")[0] in SCANNED:
        return text
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = 0
    for source in sources(root):
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = target_path(match.group(1), match.group(2))
                why = fault(source, target) if target else None
                if why:
                    print(f"{source}:{number}: {target}: {why}", file=sys.stderr)
                    faults += 1
    if faults:
        print(f"{faults} include(s) against the layer order of docs/design.md", file=sys.stderr)
        return 1
    print("every include follows the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
