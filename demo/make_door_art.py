#!/usr/bin/env python3
"""Writes the demo board's door art: VELDRAN.ANS (the 80x25 picture the door draws its
list into) and VELDRAN.PMT (the prompt animation, one frame a line), both as CP437 bytes.

The picture leaves free what the door writes itself: the title on row 6 from column 24,
the credit on row 7 from column 23, the list rows 11-21 (columns 3, 26, 46, 55, 64, 73)
and the prompt on row 23, columns 1-55. It fits 23 lines: while the sysop's status area
takes lines 24 and 25, the caller's part of the sysop's screen is lines 1 to 23, and a
24th line would land on the prompt row there. The list draws foreground colours only, so
the picture ends on a black background. Run it again after editing; the outputs are
committed beside it.
"""
import os

ESC = "\x1b"
# PC colour number -> ANSI colour number
ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

W, H = 80, 23
cells = [[(" ", 7, 0) for _ in range(W)] for _ in range(H)]


def put(col, row, text, fg, bg=0):
    """1-based column and row, as the door counts them."""
    for i, ch in enumerate(text):
        if 1 <= col + i <= W:
            cells[row - 1][col + i - 1] = (ch, fg, bg)


# ---- frame -----------------------------------------------------------------------------
FRAME = 1  # blue
EDGE = 9   # light blue
put(1, 1, "╔" + "═" * 78 + "╗", EDGE)
for r in range(2, 22):
    put(1, r, "║", FRAME if r > 8 else EDGE)
    put(80, r, "║", FRAME if r > 8 else EDGE)
put(1, 5, "╟" + "─" * 78 + "╢", FRAME)
put(1, 8, "╠" + "═" * 78 + "╣", EDGE)
put(1, 22, "╚" + "═" * 78 + "╝", FRAME)

# ---- logo: a 5x6 pixel font drawn with half blocks on rows 2-4 --------------------------
FONT = {
    "V": ["#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "E": ["#####", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#####"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "####."],
    "R": ["####.", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
}
WORD = "VELDRAN"
GAP = 2
width = len(WORD) * 5 + (len(WORD) - 1) * GAP
left = (W - width) // 2 + 1
LOGO_COLOURS = [15, 11, 3]  # white, light cyan, cyan from top to bottom
for band in range(3):
    for n, letter in enumerate(WORD):
        glyph = FONT[letter]
        top, bottom = glyph[band * 2], glyph[band * 2 + 1]
        for x in range(5):
            t, b = top[x] == "#", bottom[x] == "#"
            ch = "█" if t and b else "▀" if t else "▄" if b else " "
            if ch != " ":
                put(left + n * (5 + GAP) + x, 2 + band, ch, LOGO_COLOURS[band])
# shading either side of the logo
for r, shade in ((2, "░░▒"), (3, "░▒▓"), (4, "░░▒")):
    put(left - 6, r, shade, FRAME)
    put(left + width + 3, r, shade[::-1], FRAME)

# ---- rows 6 and 7: the title and credit go between the bars -----------------------------
BAR = "░░░░▒▒▒▒▓▓▓▓████"
put(5, 6, BAR, FRAME)
put(5, 7, BAR[2:] + "▀▀", FRAME)
put(51, 6, BAR[::-1], FRAME)
put(51, 7, "▀▀" + BAR[::-1][2:], FRAME)
put(3, 6, "·", 8)
put(71, 6, "·:·", 8)

# ---- column heads and rules -------------------------------------------------------------
HEADS = [(3, "Handle"), (26, "Location"), (46, "Calls"), (55, "On"), (64, "Off"), (73, "Baud")]
for col, head in HEADS:
    put(col, 9, head[0], 14)
    put(col + 1, 9, head[1:], 6)
RULES = [(3, 20), (26, 15), (46, 8), (55, 5), (64, 5), (73, 6)]
for col, n in RULES:
    put(col, 10, "─" * n, FRAME)
# thin dividers between the columns of the list
for col in (24, 44, 61, 70):
    put(col, 9, "│", 8)
    put(col, 10, "┬", FRAME)
    for r in range(11, 22):
        put(col, r, "│" if r % 2 else "·", 8)
for col in (24, 44, 61, 70):
    put(col, 22, "╧", FRAME)

# ---- row 23, right of the prompt: a signature and a fading bar ----------------------------
# It stops short of column 80, where a character would move the cursor on and scroll.
put(57, 23, "last callers", 8)
put(70, 23, "▀" * 4, 11)
put(74, 23, "▀" * 3, 9)
put(77, 23, "▀" * 2, 1)

# ---- ANSI output --------------------------------------------------------------------------


def sgr(fg, bg):
    parts = ["0"]
    if fg > 7:
        parts.append("1")
    parts.append("3%d" % ANSI[fg & 7])
    parts.append("4%d" % ANSI[bg & 7])
    return ESC + "[" + ";".join(parts) + "m"


out = [ESC + "[0m", ESC + "[2J"]
for r in range(H):
    row = cells[r]
    last = max((c for c in range(W) if row[c] != (" ", 7, 0)), default=-1)
    if last < 0:
        continue
    out.append("%s[%d;1H" % (ESC, r + 1))
    attr = None
    for c in range(last + 1):
        ch, fg, bg = row[c]
        if ch == " " and bg == 0:
            fg = attr[0] if attr else fg  # a blank shows the background only
        if (fg, bg) != attr:
            out.append(sgr(fg, bg))
            attr = (fg, bg)
        out.append(ch)
out.append(ESC + "[0m")

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "VELDRAN.ANS"), "wb") as f:
    f.write("".join(out).encode("cp437"))

# ---- the prompt animation: a highlight runs over the words, then back ---------------------
PROMPT = "press any key to continue"
SHADES = [(0, 15), (1, 11), (2, 3)]  # distance from the highlight -> colour


def colour_at(i, p):
    for d, c in SHADES:
        if abs(i - p) == d:
            return c
    return 8


positions = list(range(0, len(PROMPT), 4))
frames = []
for p in positions:
    parts = [" " * 24, sgr(1, 0), "»» "]
    attr = None
    for i, ch in enumerate(PROMPT):
        c = colour_at(i, p)
        if c != attr:
            parts.append(sgr(c, 0))
            attr = c
        parts.append(ch)
    parts += [sgr(1, 0), " ««", ESC + "[0m"]
    frames.append("".join(parts))
frames += frames[-2:0:-1]  # and back again
with open(os.path.join(here, "VELDRAN.PMT"), "wb") as f:
    f.write("\r\n".join(frames).encode("cp437") + b"\r\n")
