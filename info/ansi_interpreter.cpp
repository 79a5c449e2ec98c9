/*
 * Plays a byte stream with ANSI escape sequences on the local screen. AnsiWriteChar collects a
 * sequence in Ansi.pending, which outlives the call, so a sequence may be split over several
 * writes. Its final letter goes to RunCommand, which moves the cursor, erases or changes the
 * colours in Ansi; other characters go to AnsiEmitChar, which sets those colours on the screen
 * before it acts. A sequence that breaks off or grows too long is shown as text instead of being
 * dropped. There is a single shared state, so two streams cannot be interleaved.
 */
#include "info/ansi_interpreter.h"

#include <algorithm>
#include <utility>

#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/wait.h"

AnsiState Ansi;

namespace {

constexpr std::uint8_t kEsc = 0x1B;
// Counts ESC and "[" too; the character that makes the sequence longer than this causes all of it
// to be written as text.
constexpr std::size_t kLongestSequence = 50;
constexpr std::string_view kDigits = "0123456789";
// Must agree with the cases in RunCommand: a letter missing here is written out as text and does
// not reach the switch.
constexpr std::string_view kCommandLetters = "ABCDHJKfmsu";
// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) on the PC's.
constexpr int kScreenColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Goes straight to AnsiEmitChar and not through AnsiWriteChar, so an ESC in the text is shown and
// does not start a new sequence.
void EmitPlain(std::string_view text) {
  for (char c : text) AnsiEmitChar(static_cast<std::uint8_t>(c));
}

// The screen view counts from 0, while LocalGotoXY and the ANSI parameters count from 1.
int Column() { return LocalScreenView().cursor_col + 1; }
int Row() { return LocalScreenView().cursor_row + 1; }

void ResetColours() {
  Ansi.foreground = 7;
  Ansi.background = 0;
  Ansi.bold = Ansi.blink = Ansi.reverse = false;
}

// Column 1 of the next row, the screen scrolling up with a black row at the bottom.
void NewLineOnBlack() {
  LocalTextBackground(0);
  LocalWriteChar('\r');
  LocalWriteChar('\n');
}

void ClearRowsOnBlack(int first, int last) {
  LocalTextBackground(0);
  // Rows are 1-based and both ends are included. The cells are written directly, so the cursor
  // stays where it was; TextAttr is read after the background has been set to black.
  for (int r = first; r <= last; ++r)
    for (int c = 0; c < kScreenColumns; ++c) PutCell(c, r - 1, ' ', TextAttr);
}

// One command's parameters, read left to right from what follows ESC "[".
class Parameters {
 public:
  // Works on its own copy, because Ansi.pending must stay whole until the command has run.
  explicit Parameters(std::string_view rest) : rest_(rest) {}

  enum Result { kAbsent, kValue, kTooLong };

  // Takes one parameter off the front together with the ";" behind it. "5;;7" gives 5, then 0 for
  // the empty place, then 7, then kAbsent.
  Result Next(int& value) {
    value = 0;
    // Once no digit is left the parameters are over, so trailing semicolons count for nothing.
    // Past this test rest_ is not empty, and it starts with a digit or ";", as AnsiWriteChar
    // collects nothing else.
    if (rest_.find_first_of(kDigits) == std::string::npos) return kAbsent;
    if (rest_[0] == ';') {
      rest_.erase(0, 1);
      return kValue;
    }
    std::size_t taken = 1;
    while (taken < 3 && taken < rest_.size() && IsDigit(static_cast<std::uint8_t>(rest_[taken]))) ++taken;
    // Values have at most two digits. A third one is refused before anything is erased, so
    // Remaining still holds the whole number.
    if (taken == 3) return kTooLong;
    for (std::size_t i = 0; i < taken; ++i) value = value * 10 + (rest_[i] - '0');
    rest_.erase(0, taken);
    if (!rest_.empty() && rest_[0] == ';') rest_.erase(0, 1);
    return kValue;
  }

  // What is left of the sequence, ESC "[" included, as it is written out when too long.
  std::string Remaining() const { return std::string("\x1B[") + rest_; }

 private:
  std::string rest_;
};

// The value of the next parameter, or `absent` when there is none. False when it was too
// long: the rest of the sequence and its letter have then been written out as text.
bool ReadOr(Parameters& params, int absent, char letter, int& value) {
  const Parameters::Result r = params.Next(value);
  // Only a missing parameter takes the default: ESC "[A" moves one row, whereas ESC "[0A" reads a
  // 0 and moves none.
  if (r == Parameters::kAbsent) value = absent;
  if (r != Parameters::kTooLong) return true;
  // Parameters already read are not repeated: for "5;100" before an "H" the 5 is gone, and ESC
  // "[100H" is written.
  EmitPlain(params.Remaining() + letter);
  return false;
}

void SelectGraphicRendition(Parameters& params) {
  // Only ESC "[" has been collected, so the "m" came without parameters and means a reset. This
  // relies on pending being cleared after the command, not before.
  if (Ansi.pending.size() == 2) ResetColours();
  for (;;) {
    int p = 0;
    const Parameters::Result r = params.Next(p);
    if (r == Parameters::kAbsent) return;
    if (r == Parameters::kTooLong) {
      EmitPlain(params.Remaining() + 'm');
      return;
    }
    if (p == 0) ResetColours();
    if (p == 1) Ansi.bold = true;
    if (p == 5) Ansi.blink = true;
    if (p == 7) Ansi.reverse = true;
    if (p >= 30 && p <= 37) Ansi.foreground = kScreenColour[p - 30];
    if (p >= 40 && p <= 47) Ansi.background = kScreenColour[p - 40];
    // The attributes are only noted here, and AnsiEmitChar works them into the colours at the next
    // character. "1;33" sets bold and foreground 6, which then becomes 6 | 8 = 14.
    if (p == 1 || p == 5 || p == 7 || (p >= 30 && p <= 47)) Ansi.changed = true;
  }
}

void RunCommand(char letter) {
  Parameters params(std::string_view(Ansi.pending).substr(2));
  int n = 0;
  switch (letter) {
    case 'A':
      // Relative moves stop at the screen's edge: from row 3, five rows up gives max(1, -2) = 1.
      if (ReadOr(params, 1, letter, n)) LocalGotoXY(Column(), std::max(1, Row() - n));
      break;
    case 'B':
      if (ReadOr(params, 1, letter, n)) LocalGotoXY(Column(), std::min(kScreenRows, Row() + n));
      break;
    case 'C':
      if (ReadOr(params, 1, letter, n)) LocalGotoXY(std::min(kScreenColumns, Column() + n), Row());
      break;
    case 'D':
      if (ReadOr(params, 1, letter, n)) LocalGotoXY(std::max(1, Column() - n), Row());
      break;
    case 'H':
    case 'f': {
      int row = 0, column = 0;
      // When the row was too long the column must not be read, as the rest of the sequence has
      // already been written out.
      if (!ReadOr(params, 1, letter, row) || !ReadOr(params, 1, letter, column)) break;
      row = std::max(row, 1);
      column = std::max(column, 1);
      // Unlike the relative moves, a target beyond the screen is ignored and not pulled back to
      // the edge.
      if (column <= kScreenColumns && row <= kScreenRows) LocalGotoXY(column, row);
      break;
    }
    case 'J':
      if (!ReadOr(params, 0, letter, n)) break;
      if (n == 0) ClearRowsOnBlack(Row(), kScreenRows);
      if (n == 1) ClearRowsOnBlack(1, Row());
      if (n == 2) {
        LocalTextBackground(0);
        LocalClrScr();
      }
      break;
    case 'K':
      // Erased cells are to be black. Ansi.background is left alone, so the next character gets
      // its own background back.
      LocalTextBackground(0);
      LocalClrEol();
      break;
    case 'm': SelectGraphicRendition(params); break;
    case 's':
      Ansi.saved_row = Row();
      Ansi.saved_column = Column();
      break;
    case 'u':
      if (Ansi.saved_row >= 0) LocalGotoXY(Ansi.saved_column, Ansi.saved_row);
      // -1 marks that nothing is saved, so a position is restored once and a second "u" moves
      // nothing.
      Ansi.saved_row = Ansi.saved_column = -1;
      break;
    default: break;
  }
}

void Backspace() {
  const int column = Column(), row = Row();
  if (column > 1) {
    LocalGotoXY(column - 1, row);
    LocalWriteChar(' ');
    LocalGotoXY(column - 1, row);
  } else if (row > 1) {
    // PutCell counts from 0, so row - 2 is the row above. In the top left corner neither branch
    // applies and nothing happens.
    PutCell(kScreenColumns - 1, row - 2, ' ', TextAttr);
    LocalGotoXY(kScreenColumns, row - 1);
  }
}

void Tab() {
  int x = Column();
  if (x < kScreenColumns) {
    // Stops are the columns divisible by 8, and a tab on a stop goes to the next: 1 to 8, 8 to 16.
    // With 80 columns, 72 leads to 80, the last column, which is turned into the start of a new
    // line.
    do ++x;
    while (x % 8 != 0);
  }
  if (x == kScreenColumns) x = 1;
  LocalGotoXY(x, Row());
  if (x == 1) NewLineOnBlack();
}

}  // namespace

// An unfinished sequence is discarded along with the colours and the saved position, without being
// written out.
void AnsiReset() { Ansi = AnsiState{}; }

void AnsiEmitChar(std::uint8_t c) {
  // Done once after a colour command and not for each character, since repeating the swap would
  // undo reverse at every second one. The flags stay set, so a later colour is made bold as well.
  if (Ansi.changed) {
    if (Ansi.bold) Ansi.foreground |= 8;
    if (Ansi.blink) Ansi.foreground |= 16;
    if (Ansi.reverse) std::swap(Ansi.foreground, Ansi.background);
    Ansi.changed = false;
  }
  LocalTextColor(Ansi.foreground);
  LocalTextBackground(Ansi.background);
  switch (c) {
    case 0x07:
      Sound(2000);
      Delay(75);
      NoSound();
      break;
    case 0x08: Backspace(); break;
    case 0x09: Tab(); break;
    case 0x0A:
      // Black is set first because the line feed may scroll, and the row that comes in should not
      // take the text's background.
      LocalTextBackground(0);
      LocalWriteChar('\n');
      break;
    case 0x0B: LocalGotoXY(1, 1); break;
    case 0x0C:
      LocalTextBackground(0);
      LocalClrScr();
      break;
    case 0x0D: LocalWriteChar('\r'); break;
    default: LocalWriteChar(c); break;
  }
}

void AnsiWriteChar(std::uint8_t c) {
  std::string& pending = Ansi.pending;
  // The length of pending is the state: empty means plain text, 1 means ESC was seen, and 2 or
  // more means inside the parameters.
  if (pending.empty() && c != kEsc) {
    AnsiEmitChar(c);
    return;
  }
  // Anything that cannot continue the sequence ends it: the sequence and the character are
  // written out as text.
  auto give_up = [](std::uint8_t last) {
    const std::string text = Ansi.pending + static_cast<char>(last);
    Ansi.pending.clear();
    EmitPlain(text);
  };
  if (c == kEsc) {
    if (pending.empty())
      pending.assign(1, static_cast<char>(kEsc));
    else
      give_up(c);
    return;
  }
  if (pending.size() == 1) {
    if (c == '[')
      pending += '[';
    else
      give_up(c);
    return;
  }
  if (c == '[') {
    give_up(c);
    return;
  }
  if (IsDigit(c) || c == ';') {
    pending += static_cast<char>(c);
    if (pending.size() > kLongestSequence) {
      const std::string text = std::move(pending);
      // A moved-from string has no guaranteed content, so it is emptied explicitly to return to
      // plain text.
      pending.clear();
      EmitPlain(text);
    }
    return;
  }
  if (kCommandLetters.find(static_cast<char>(c)) == std::string_view::npos) {
    give_up(c);
    return;
  }
  // The command still reads pending for its parameters, so it is cleared only afterwards.
  RunCommand(static_cast<char>(c));
  pending.clear();
}

void AnsiWriteText(std::string_view text) {
  for (char c : text) AnsiWriteChar(static_cast<std::uint8_t>(c));
}
