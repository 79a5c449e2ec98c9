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
// The standard colours by their levels (0, 21, 42 or 63 each): -1 where none is.
constexpr std::array<std::int8_t, 64> kStandardByLevels = [] {
  std::array<std::int8_t, 64> t{};
  t.fill(-1);
  for (std::size_t i = 0; i < 16; ++i) {
    const DacColour& s = kStandardColours[i];
    t[static_cast<std::size_t>(s.r / 21 * 16 + s.g / 21 * 4 + s.b / 21)] = static_cast<std::int8_t>(i);
  }
  return t;
}();

[[gnu::hot]] int NearestStandardColour(DacColour c) {
  // Most text colours are standard ones: found by their levels before any distance is taken.
  if (c.r % 21 == 0 && c.g % 21 == 0 && c.b % 21 == 0 && c.r <= 63 && c.g <= 63 && c.b <= 63) {
    const int i = kStandardByLevels[static_cast<std::size_t>(c.r / 21 * 16 + c.g / 21 * 4 + c.b / 21)];
    if (i >= 0) return i;
  }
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

// The bytes of one SGR or cursor sequence, gathered without allocating: a frame's few
// changed cells each take one or two of them.
class Sequence {
 public:
  void Add(char c) { bytes_[size_++] = c; }
  void Add(std::string_view text) {
    for (char c : text) Add(c);
  }
  void AddNumber(int n) {  // 0-999: rows, columns, colour numbers and levels
    if (n >= 100) Add(static_cast<char>('0' + n / 100));
    if (n >= 10) Add(static_cast<char>('0' + n / 10 % 10));
    Add(static_cast<char>('0' + n % 10));
  }
  // A parameter of an SGR sequence: after the first, each follows a ';'.
  void StartParameter() {
    if (parameters_++ > 0) Add(';');
  }
  bool HasParameters() const { return parameters_ > 0; }
  std::string_view view() const { return {bytes_, size_}; }

 private:
  char bytes_[64];  // the longest, a whole pen in 24-bit colour, takes 41
  std::size_t size_ = 0;
  int parameters_ = 0;
};

[[gnu::hot]] void AddColour(Sequence& out, bool foreground, DacColour shown, bool true_colour) {
  out.StartParameter();
  if (true_colour) {
    // SGR 38;2 / 48;2: ITU T.416 direct colour, as xterm takes it.
    out.Add(foreground ? "38;2;" : "48;2;");
    out.AddNumber(Scale6To8(shown.r));
    out.Add(';');
    out.AddNumber(Scale6To8(shown.g));
    out.Add(';');
    out.AddNumber(Scale6To8(shown.b));
    return;
  }
  const int k = NearestStandardColour(shown);
  const int base = foreground ? (k >= 8 ? 90 : 30) : (k >= 8 ? 100 : 40);
  out.AddNumber(base + SgrColourNumber(k & 7));
}

// The terminal's graphic rendition while a frame is drawn.
struct Pen {
  bool known = false;
  DacColour fg{}, bg{};
  bool blink = false;
};

// SGR: ECMA-48 8.3.117. Only what differs from the pen is sent.
void SetPen(std::string& out, Pen& pen, DacColour fg, DacColour bg, bool blink, bool true_colour) {
  if (pen.known && pen.fg == fg && pen.bg == bg && pen.blink == blink) return;
  Sequence parts;
  parts.Add("\x1B[");
  if (!pen.known) {
    parts.StartParameter();
    parts.Add('0');
    AddColour(parts, true, fg, true_colour);
    AddColour(parts, false, bg, true_colour);
    if (blink) {
      parts.StartParameter();
      parts.Add('5');
    }
  } else {
    if (!(pen.fg == fg)) AddColour(parts, true, fg, true_colour);
    if (!(pen.bg == bg)) AddColour(parts, false, bg, true_colour);
    if (pen.blink != blink) {
      parts.StartParameter();
      parts.Add(blink ? "5" : "25");
    }
  }
  parts.Add('m');
  out += parts.view();
  pen = {true, fg, bg, blink};
}

// The cheapest move: none, CUF (ECMA-48 8.3.20) forward on the same row, else CUP (8.3.21).
[[gnu::hot]] void MoveTo(std::string& out, int& cur_col, int& cur_row, int col, int row) {
  if (cur_row == row && cur_col == col) return;
  Sequence move;
  move.Add("\x1B[");
  if (cur_row == row && cur_col >= 0 && col > cur_col) {
    const int n = col - cur_col;
    if (n > 1) move.AddNumber(n);
    move.Add('C');
  } else if (col == 0) {
    if (row > 0) move.AddNumber(row + 1);
    move.Add('H');
  } else {
    move.AddNumber(row + 1);
    move.Add(';');
    move.AddNumber(col + 1);
    move.Add('H');
  }
  out += move.view();
  cur_col = col;
  cur_row = row;
}

// A frame as the presenter reads it: its cells where they are (a frame's copy, or video
// memory itself), the rest by value.
struct FrameView {
  const std::uint8_t* video;
  std::array<DacColour, 16> colours;
  int cursor_col, cursor_row;
  bool cursor_visible;
  int beeps;
  const ScreenWrites* writes = nullptr;  // the local screen's, when video is its video memory
};

// A short run of unchanged cells between the cursor and the next change is sent again when
// its glyphs take fewer bytes than the move over them and need no change of pen.
bool ResendGap(std::string& out, const Pen& pen, const FrameView& frame,
               const std::array<DacColour, 16>& shown, int row, int& cur_col, int col, int cur_row) {
  if (!pen.known || cur_row != row || cur_col < 0 || col <= cur_col) return false;
  const int n = col - cur_col;
  const std::size_t move_bytes = n == 1 ? 3 : 4;
  if (n > 3) return false;
  Sequence glyphs;
  for (int c = cur_col; c < col; ++c) {
    const std::size_t at = static_cast<std::size_t>(row * kScreenColumns + c) * 2;
    const std::uint8_t attr = frame.video[at + 1];
    if (!(shown[attr & 0x0F] == pen.fg) || !(shown[(attr >> 4) & 0x07] == pen.bg) ||
        ((attr & 0x80) != 0) != pen.blink)
      return false;
    glyphs.Add(cp437::GlyphUtf8View(frame.video[at]));
  }
  if (glyphs.view().size() > move_bytes) return false;
  out += glyphs.view();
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
  const LocalScreenState& screen = LocalScreenView();
  ScreenFrame frame;
  frame.video = screen.video;
  TextColoursRgb(frame.colours);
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

namespace {
[[gnu::hot]] void AppendViewDifferences(std::string& out, PresenterShadow& shadow, const FrameView& frame,
                           const PresenterTerminal& terminal);
}  // namespace

std::string PresentDifferences(PresenterShadow& shadow, const ScreenFrame& frame,
                               const PresenterTerminal& terminal) {
  std::string out;
  AppendDifferences(out, shadow, frame, terminal);
  return out;
}

void AppendDifferences(std::string& out, PresenterShadow& shadow, const ScreenFrame& frame,
                       const PresenterTerminal& terminal) {
  AppendViewDifferences(out, shadow,
                        {frame.video.data(), frame.colours, frame.cursor_col, frame.cursor_row,
                         frame.cursor_visible, frame.beeps},
                        terminal);
}

void AppendScreenDifferences(std::string& out, PresenterShadow& shadow, const PresenterTerminal& terminal) {
  const LocalScreenState& screen = LocalScreenView();
  FrameView frame{screen.video.data(), {}, screen.cursor_col, screen.cursor_row,
                  (screen.cursor_shape & kHiddenCursorShape) == 0, TakePendingBeeps(), &ScreenRowWrites()};
  TextColoursRgb(frame.colours);
  AppendViewDifferences(out, shadow, frame, terminal);
}

namespace {

[[gnu::hot]] void AppendViewDifferences(std::string& out, PresenterShadow& shadow, const FrameView& frame,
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
  // Only cells that differ from the shadow are drawn; else every one.
  const bool only_changes = shadow.drawn && !any_colour_changed;
  // The shadow takes the frame's rows as they are drawn; a row passed is as drawn already.
  // On a terminal smaller than the screen the whole frame is kept, as it always was.
  const bool whole_screen = columns == kScreenColumns && rows == kScreenRows;
  int cur_col = shadow.cursor_col, cur_row = shadow.cursor_row;
  Pen pen;
  // Most frames change a row or two: a row of the local screen not written since the last
  // present of it is passed unread, any other row whose cells are all as drawn at one look.
  const bool writes_known = only_changes && frame.writes != nullptr && shadow.of_screen;
  for (int row = 0; row < rows; ++row) {
    if (writes_known && frame.writes->RowStamp(row) <= shadow.screen_writes) continue;
    const std::size_t row_at = static_cast<std::size_t>(row * kScreenColumns) * 2;
    const std::uint8_t* const now = frame.video + row_at;
    std::uint8_t* const drawn = shadow.video.data() + row_at;
    if (only_changes && std::memcmp(now, drawn, static_cast<std::size_t>(columns) * 2) == 0) continue;
    for (int col = 0; col < columns; ++col) {
      // Four cells as drawn are passed at one look.
      if (only_changes && col + 4 <= columns && std::memcmp(now + col * 2, drawn + col * 2, 8) == 0) {
        col += 3;
        continue;
      }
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
      out += cp437::GlyphUtf8View(ch);
      // After the terminal's last column the cursor waits to wrap: its place is not known.
      cur_col = col + 1 < terminal_columns ? col + 1 : -1;
      if (cur_col < 0) cur_row = -1;
    }
    if (whole_screen) std::memcpy(drawn, now, static_cast<std::size_t>(kScreenColumns) * 2);
  }

  const bool visible = frame.cursor_visible && frame.cursor_col >= 0 && frame.cursor_col < columns &&
                       frame.cursor_row >= 0 && frame.cursor_row < rows;
  if (visible) MoveTo(out, cur_col, cur_row, frame.cursor_col, frame.cursor_row);
  // DECTCEM: cursor shown (?25h) or hidden (?25l).
  if (!shadow.drawn || visible != shadow.cursor_visible) out += visible ? "\x1B[?25h" : "\x1B[?25l";
  out.append(static_cast<std::size_t>(std::clamp(frame.beeps, 0, kMaxBellsPerPresent)), '\a');

  shadow.drawn = true;
  if (!whole_screen) std::memcpy(shadow.video.data(), frame.video, kVideoBytes);
  shadow.shown = shown;
  shadow.dac = frame.colours;
  shadow.true_colour = terminal.true_colour;
  shadow.cursor_col = cur_col;
  shadow.cursor_row = cur_row;
  shadow.cursor_visible = visible;
  shadow.local_cursor_row = frame.cursor_row;
  shadow.of_screen = frame.writes != nullptr;
  shadow.screen_writes = frame.writes != nullptr ? frame.writes->count : 0;
}

}  // namespace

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
