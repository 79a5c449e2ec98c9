#!/usr/bin/env python3
"""Every file that holds mutable state at namespace scope has its reset, called from
testing/state_reset.cpp, so that every test and every fuzz input starts from the same state.

The compiler knows best which objects can change: this reads the object files of the
libraries the tests link (objdump -t) and takes every object in a writable data section
(.data, .bss and their thread-local forms; .data.rel.ro is read-only after start-up).
Constants that C++ can only build at start-up are left out: names of the form kName, and a
function's "static const" table made at its first call. A file holding such state passes
when it defines a function named Reset... (or ...Reset) and testing/state_reset.cpp calls it.

Usage: check-resets.py SOURCE_DIR BUILD_DIR
Lists every file that holds state and its reset; exits 1 when a file has none called.
"""
import os
import re
import subprocess
import sys

LIBRARIES = ("tuvo_platform", "tuvo_music", "tuvo_doorkit", "veldran_flow", "halvorn_flow", "tuvo_testing")
FOLDERS = ("platform", "doorkit", "door", "info", "testing")
RESET_CALLER = "testing/state_reset.cpp"
SYMBOL = re.compile(r"^[0-9a-f]+\s+(.{7})\s+(\S+)\s+[0-9a-f]+\s+(.*)$")
WRITABLE = re.compile(r"^\.(bss|data|tbss|tdata)(\.|$)")
RESET_DEFINITION = re.compile(r"^[A-Za-z][\w:<>,\*& ]*?\b(Reset\w*|\w+Reset)\s*\((?!.*\)\s*;\s*$)", re.M)


def object_of(build, source):
    for library in LIBRARIES:
        path = os.path.join(build, "CMakeFiles", library + ".dir", source + ".o")
        if os.path.exists(path):
            return path
    return None


def mutable_objects(object_file):
    listing = subprocess.run(["objdump", "-t", "-C", object_file], capture_output=True, text=True,
                             check=True).stdout
    names = []
    for line in listing.splitlines():
        match = SYMBOL.match(line)
        if not match:
            continue
        flags, section, name = match.groups()
        if "O" not in flags or not WRITABLE.match(section) or section.startswith(".data.rel.ro"):
            continue
        # What the compiler and the sanitizers add ("__" names are theirs), not the program.
        if name.startswith((".hidden", "DW.ref", "guard variable", "std::__ioinit", "__")):
            continue
        names.append(re.sub(r"\[abi:\w+\]", "", name.removeprefix("(anonymous namespace)::")))
    return names


def is_constant(name, text):
    """A constant C++ builds at start-up: kName, or a function's static const table."""
    last = name.split("::")[-1]
    if re.fullmatch(r"k[A-Z]\w*", last):
        return True
    if "()::" in name or ")::" in name:
        return re.search(r"static\s+(const|constexpr)\b[^;=]*\b" + re.escape(last) + r"\b", text) is not None
    return False


def main():
    if len(sys.argv) != 3:
        print("usage: check-resets.py SOURCE_DIR BUILD_DIR", file=sys.stderr)
        return 2
    root, build = sys.argv[1], sys.argv[2]
    with open(os.path.join(root, RESET_CALLER), encoding="utf-8") as caller:
        calls = set(re.findall(r"\b(\w+)\s*\(", re.sub(r"//.*", "", caller.read())))
    missing = 0
    checked = 0
    for folder in FOLDERS:
        for directory, _, files in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(files):
                if not name.endswith(".cpp"):
                    continue
                source = os.path.relpath(os.path.join(directory, name), root)
                object_file = object_of(build, source)
                if source == RESET_CALLER or object_file is None:
                    continue
                checked += 1
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                state = [n for n in mutable_objects(object_file) if not is_constant(n, text)]
                if not state:
                    continue
                resets = [r for r in RESET_DEFINITION.findall(text) if r in calls]
                if resets:
                    print(f"{source}: {', '.join(state)}: {', '.join(resets)}")
                else:
                    print(f"{source}: {', '.join(state)}: no reset called from {RESET_CALLER}",
                          file=sys.stderr)
                    missing += 1
    if checked == 0:
        print(f"no object files of the sources found in {build}", file=sys.stderr)
        return 1
    if missing:
        print(f"{missing} file(s) hold state without a reset called from {RESET_CALLER}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
