#include "platform/presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/speaker.h"

namespace {

// A burst of beeps within one frame sounds as one; a few are kept so that a beep loop
// still rings, without flooding the terminal.
constexpr int kMaxBellsPerPresent = 8;

// The 16 colours of the default text palette (6-bit DAC values): what the 16 SGR colours
// stand for on a terminal without 24-bit colour.
constexpr std::array<DacColour, 16> kStandardColours = {{
    {0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42}, {42, 21, 0}, {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

// The standard colour nearest to a DAC value; the default palette maps each text colour to
// itself, a faded or reprogrammed one to what comes closest.
int NearestStandardColour(DacColour c) {
  int best = 0;
  int best_distance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const DacColour& s = kStandardColours[static_cast<std::size_t>(i)];
    const int dr = c.r - s.r, dg = c.g - s.g, db = c.b - s.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance == 0) return i;  // the first exact one is what the whole search would keep
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

DacColour ShownColour(DacColour dac, bool true_colour) {
  return true_colour ? dac : kStandardColours[static_cast<std::size_t>(NearestStandardColour(dac))];
}

// PC colour bits are blue 1, green 2, red 4; the SGR colour numbers have red 1, green 2, blue 4.
int SgrColourNumber(int pc_colour) { return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2); }

int Scale6To8(std::uint8_t c) { return std::min<int>(c, 63) * 255 / 63; }

void AppendColour(std::string& out, bool foreground, DacColour shown, bool true_colour) {
  if (true_colour) {
    // SGR 38;2 / 48;2: ITU T.416 direct colour, as xterm takes it.
    out += foreground ? "38;2;" : "48;2;";
    out += std::to_string(Scale6To8(shown.r)) + ';' + std::to_string(Scale6To8(shown.g)) + ';' +
           std::to_string(Scale6To8(shown.b));
    return;
  }
  const int k = NearestStandardColour(shown);
  const int base = foreground ? (k >= 8 ? 90 : 30) : (k >= 8 ? 100 : 40);
  out += std::to_string(base + SgrColourNumber(k & 7));
}

// The terminal's graphic rendition while a frame is drawn.
struct Pen {
  bool known = false;
  DacColour fg{}, bg{};
  bool blink = false;
};

// SGR: ECMA-48 8.3.117. Only what differs from the pen is sent.
void SetPen(std::string& out, Pen& pen, DacColour fg, DacColour bg, bool blink, bool true_colour) {
  std::string parts;
  auto add = [&parts](const std::string& part) {
    if (!parts.empty()) parts += ';';
    parts += part;
  };
  if (!pen.known) {
    add("0");
    std::string colour;
    AppendColour(colour, true, fg, true_colour);
    add(colour);
    colour.clear();
    AppendColour(colour, false, bg, true_colour);
    add(colour);
    if (blink) add("5");
  } else {
    if (!(pen.fg == fg)) {
      std::string colour;
      AppendColour(colour, true, fg, true_colour);
      add(colour);
    }
    if (!(pen.bg == bg)) {
      std::string colour;
      AppendColour(colour, false, bg, true_colour);
      add(colour);
    }
    if (pen.blink != blink) add(blink ? "5" : "25");
  }
  if (!parts.empty()) out += "\x1B[" + parts + 'm';
  pen = {true, fg, bg, blink};
}

// The cheapest move: none, CUF (ECMA-48 8.3.20) forward on the same row, else CUP (8.3.21).
void MoveTo(std::string& out, int& cur_col, int& cur_row, int col, int row) {
  if (cur_row == row && cur_col == col) return;
  if (cur_row == row && cur_col >= 0 && col > cur_col) {
    const int n = col - cur_col;
    out += n == 1 ? std::string("\x1B[C") : "\x1B[" + std::to_string(n) + 'C';
  } else if (col == 0) {
    out += row == 0 ? std::string("\x1B[H") : "\x1B[" + std::to_string(row + 1) + 'H';
  } else {
    out += "\x1B[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
  }
  cur_col = col;
  cur_row = row;
}

// A short run of unchanged cells between the cursor and the next change is sent again when
// its glyphs take fewer bytes than the move over them and need no change of pen.
bool ResendGap(std::string& out, const Pen& pen, const ScreenFrame& frame,
               const std::array<DacColour, 16>& shown, int row, int& cur_col, int col, int cur_row) {
  if (!pen.known || cur_row != row || cur_col < 0 || col <= cur_col) return false;
  const int n = col - cur_col;
  const std::size_t move_bytes = n == 1 ? 3 : 4;
  if (n > 3) return false;
  std::string glyphs;
  for (int c = cur_col; c < col; ++c) {
    const std::size_t at = static_cast<std::size_t>(row * kScreenColumns + c) * 2;
    const std::uint8_t attr = frame.video[at + 1];
    if (!(shown[attr & 0x0F] == pen.fg) || !(shown[(attr >> 4) & 0x07] == pen.bg) ||
        ((attr & 0x80) != 0) != pen.blink)
      return false;
    glyphs += cp437::GlyphUtf8(frame.video[at]);
  }
  if (glyphs.size() > move_bytes) return false;
  out += glyphs;
  cur_col = col;
  return true;
}

int TerminalColumns(const PresenterTerminal& t) { return t.columns > 0 ? t.columns : kScreenColumns; }
int TerminalRows(const PresenterTerminal& t) { return t.rows > 0 ? t.rows : kScreenRows; }

}  // namespace

bool TerminalHasTrueColour(const char* colorterm) {
  return colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

ScreenFrame TakeScreenFrame() {
  const LocalScreenState& screen = LocalScreen();
  ScreenFrame frame;
  frame.video = screen.video;
  for (int i = 0; i < 16; ++i) frame.colours[static_cast<std::size_t>(i)] = TextColourRgb(i);
  frame.cursor_col = screen.cursor_col;
  frame.cursor_row = screen.cursor_row;
  frame.cursor_visible = (screen.cursor_shape & kHiddenCursorShape) == 0;
  frame.beeps = TakePendingBeeps();
  return frame;
}

ScreenFrame TakeClosingFrame() {
  ScreenFrame frame = TakeScreenFrame();
  frame.colours = kStandardColours;
  return frame;
}

std::string PresentDifferences(PresenterShadow& shadow, const ScreenFrame& frame,
                               const PresenterTerminal& terminal) {
  const int terminal_columns = TerminalColumns(terminal);
  const int columns = std::min(kScreenColumns, terminal_columns);
  const int rows = std::min(kScreenRows, TerminalRows(terminal));

  // The nearest standard colours are found again only when the DAC gave other ones.
  const bool same_colours = shadow.drawn && shadow.true_colour == terminal.true_colour && shadow.dac == frame.colours;
  std::array<DacColour, 16> shown = shadow.shown;
  std::array<bool, 16> colour_changed{};
  for (std::size_t i = 0; i < 16 && !same_colours; ++i) {
    shown[i] = ShownColour(frame.colours[i], terminal.true_colour);
    colour_changed[i] = shadow.drawn && !(shadow.shown[i] == shown[i]);
  }

  const bool any_colour_changed = std::find(colour_changed.begin(), colour_changed.end(), true) != colour_changed.end();
  std::string out;
  int cur_col = shadow.cursor_col, cur_row = shadow.cursor_row;
  Pen pen;
  for (int row = 0; row < rows; ++row) {
    // Most frames change a row or two: a row whose cells are all as drawn is passed at once.
    const std::size_t row_at = static_cast<std::size_t>(row * kScreenColumns) * 2;
    if (shadow.drawn && !any_colour_changed &&
        std::memcmp(frame.video.data() + row_at, shadow.video.data() + row_at, static_cast<std::size_t>(columns) * 2) == 0)
      continue;
    for (int col = 0; col < columns; ++col) {
      const std::size_t at = static_cast<std::size_t>(row * kScreenColumns + col) * 2;
      const std::uint8_t ch = frame.video[at];
      const std::uint8_t attr = frame.video[at + 1];
      const std::size_t fg = attr & 0x0F;
      const std::size_t bg = (attr >> 4) & 0x07;
      const bool changed = !shadow.drawn || ch != shadow.video[at] || attr != shadow.video[at + 1] ||
                           colour_changed[fg] || colour_changed[bg];
      if (!changed) continue;
      if (!ResendGap(out, pen, frame, shown, row, cur_col, col, cur_row)) MoveTo(out, cur_col, cur_row, col, row);
      SetPen(out, pen, shown[fg], shown[bg], (attr & 0x80) != 0, terminal.true_colour);
      out += cp437::GlyphUtf8(ch);
      // After the terminal's last column the cursor waits to wrap: its place is not known.
      cur_col = col + 1 < terminal_columns ? col + 1 : -1;
      if (cur_col < 0) cur_row = -1;
    }
  }

  const bool visible = frame.cursor_visible && frame.cursor_col >= 0 && frame.cursor_col < columns &&
                       frame.cursor_row >= 0 && frame.cursor_row < rows;
  if (visible) MoveTo(out, cur_col, cur_row, frame.cursor_col, frame.cursor_row);
  // DECTCEM: cursor shown (?25h) or hidden (?25l).
  if (!shadow.drawn || visible != shadow.cursor_visible) out += visible ? "\x1B[?25h" : "\x1B[?25l";
  out.append(static_cast<std::size_t>(std::clamp(frame.beeps, 0, kMaxBellsPerPresent)), '\a');

  shadow.drawn = true;
  shadow.video = frame.video;
  shadow.shown = shown;
  shadow.dac = frame.colours;
  shadow.true_colour = terminal.true_colour;
  shadow.cursor_col = cur_col;
  shadow.cursor_row = cur_row;
  shadow.cursor_visible = visible;
  shadow.local_cursor_row = frame.cursor_row;
  return out;
}

std::string PresenterClosingBytes(const PresenterShadow& shadow, const PresenterTerminal& terminal) {
  const int columns = std::min(kScreenColumns, TerminalColumns(terminal));
  const int rows = std::min(kScreenRows, TerminalRows(terminal));
  // The last row with anything on it: a glyph, or a background other than black.
  int last_used = -1;
  if (shadow.drawn) {
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < columns; ++col) {
        const std::size_t at = static_cast<std::size_t>(row * kScreenColumns + col) * 2;
        const std::uint8_t ch = shadow.video[at];
        const bool blank = ch == 0x00 || ch == 0x20 || ch == 0xFF;
        if (!blank || (shadow.video[at + 1] & 0x70) != 0) last_used = row;
      }
    }
  }
  const int row = std::clamp(std::max(last_used, shadow.local_cursor_row), 0, rows - 1);
  // Default rendition, the cursor to that row, one line down (scrolling at the bottom), shown.
  return "\x1B[0m\x1B[" + std::to_string(row + 1) + "H\r\n\x1B[?25h";
}
