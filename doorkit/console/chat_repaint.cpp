#include "doorkit/console/chat_repaint.h"

#include <algorithm>

#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/caller_screen.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/remote_terminal.h"
#include "doorkit/terminal/terminal_sequences.h"
#include "platform/screen.h"

namespace {

constexpr int kCells = kChatScreenRows * kScreenColumns - 1;  // the very last cell is left out
constexpr int kLongestRun = 253;
constexpr std::size_t kPieceLimit = 100;
// A plain terminal's line of 80 characters wraps at once on some terminals and only with the
// next character on others, so the line end after it would mean one line or two.
constexpr int kPlainLineWidth = 79;

struct Cell {
  std::uint8_t ch, attr;
  bool operator==(const Cell&) const = default;
};

// A cell's character as it may pass through the door output: a backtick doubled, and a
// control byte (which the output would act on: ^K X hangs up, ESC starts a sequence) shown
// as a blank.
std::string Shown(std::uint8_t ch) {
  if (ch == 0x60) return "``";
  if (ch < 0x20) return " ";
  return std::string(1, static_cast<char>(ch));
}

std::string Num(int n) { return IntToText(n).str(); }

Cell CellAt(const SavedChatScreen& saved, int index) {
  const std::uint8_t ch = saved.cells[index * 2];
  return {ch < 0x20 ? std::uint8_t{0x20} : ch, saved.cells[index * 2 + 1]};
}

}  // namespace

SavedChatScreen SaveChatScreen() {
  SavedChatScreen saved;
  // With the status area shown the sysop's window may hold the picture scrolled or its 24th
  // line on line 23; the caller's terminal has its own lines, and those are painted again.
  const bool callers_own = CallerScreenKept() && !Session().LocalSession && CallerHasSequences();
  const LocalScreenState& screen = callers_own ? CallerScreen() : LocalScreenView();
  std::copy(screen.video.begin(), screen.video.begin() + kChatScreenBytes, saved.cells.begin());
  saved.cursor_col = screen.cursor_col;
  saved.cursor_row = std::min(screen.cursor_row, kChatScreenRows - 1);
  saved.remote_attr = Session().RemoteAttr;
  if (callers_own) {
    saved.has_rows_below = true;
    saved.callers_cursor_row = screen.cursor_row;
    std::copy(screen.video.begin() + kChatScreenBytes, screen.video.begin() + kChatScreenBytes + kRowsBelowBytes,
              saved.rows_below.begin());
  }
  return saved;
}

std::string RowsBelowForCaller(const SavedChatScreen& saved) {
  const Emulation emulation = CallerEmulation();
  if (!saved.has_rows_below || emulation == Emulation::kPlain) return {};
  const auto move = [emulation](int col, int row) {
    if (emulation == Emulation::kAnsi) return "\x1B[" + Num(row) + ";" + Num(col) + "H";
    return std::string{avatar::kCommand, avatar::kGotoRowCol, static_cast<char>(row), static_cast<char>(col)};
  };
  std::uint8_t shown = saved.remote_attr;
  const auto colour = [emulation, &shown](std::uint8_t attr) {
    std::string text = emulation == Emulation::kAnsi ? AnsiColourSequence(shown, attr) : AvatarColourSequence(attr);
    shown = attr;
    return text;
  };
  std::string text;
  for (int line = 0; line < 2; ++line) {
    const int first = line * kScreenColumns;
    // Up to the last cell that shows something; blanks on black are what the clear left.
    int end = line == 0 ? kScreenColumns : kScreenColumns - 1;
    while (end > 0 && saved.rows_below[(first + end - 1) * 2] <= ' ' &&
           (saved.rows_below[(first + end - 1) * 2 + 1] & 0x70) == 0)
      --end;
    if (end == 0) continue;
    text += move(1, kChatScreenRows + 1 + line);
    for (int col = 0; col < end; ++col) {
      const std::uint8_t ch = saved.rows_below[(first + col) * 2];
      const std::uint8_t attr = saved.rows_below[(first + col) * 2 + 1];
      if (attr != shown) text += colour(attr);
      text += static_cast<char>(ch < 0x20 ? ' ' : ch);
    }
  }
  if (text.empty() && saved.callers_cursor_row == saved.cursor_row) return text;
  if (shown != saved.remote_attr) text += colour(saved.remote_attr);
  return text + move(saved.cursor_col + 1, saved.callers_cursor_row + 1);
}

std::vector<std::string> RepaintPieces(const SavedChatScreen& saved) {
  std::vector<std::string> pieces;
  std::string text;
  // Matches the `a7: that RestoreChatScreen writes just before the pieces; no colour code is sent
  // for opening cells of attribute 7, so the two must change together.
  std::uint8_t last_attr = 7;
  int index = 0;
  while (index < kCells) {
    const Cell cell = CellAt(saved, index);
    const int col = index % kScreenColumns;
    int count = 1;
    // Runs end at the line's edge, so col + count is at most 80 and the line step below falls
    // between runs.
    while (index + count < kCells && count < kLongestRun && col + count < kScreenColumns &&
           CellAt(saved, index + count) == cell)
      ++count;
    if (cell.attr != last_attr) {
      text += "`a" + Num(cell.attr) + ":";
      last_attr = cell.attr;
    }
    const int row = index / kScreenColumns;
    if (count == 1) {
      text += Shown(cell.ch);
    } else if (cell.ch == ' ' && count > 3 && (cell.attr & 0x70) == 0) {
      // A jump sends no blanks, which works only because the screen was just cleared and the
      // background is black: ten blanks from column 5 of the top line become `g15,1:.
      text += "`g" + Num(col + count + 1) + "," + Num(row + 1) + ":";
    } else if (count <= 4 || cell.ch == 0x60) {  // a repeated backtick would open a code
      for (int i = 0; i < count; ++i) text += Shown(cell.ch);
    } else {
      text += "`d" + Num(cell.ch) + "," + Num(count) + ":";
    }
    index += count;
    // row is still the 0-based line just finished, so after the top line this gives `y2:.
    if (index % kScreenColumns == 0) text += "`g1,1:`y" + Num(row + 2) + ":";
    // Tested only between runs, so a backtick code is never cut in two across pieces.
    if (text.size() > kPieceLimit) {
      pieces.push_back(std::move(text));
      text.clear();
    }
  }
  text += "`a" + Num(saved.remote_attr) + ":`g" + Num(saved.cursor_col + 1) + "," + Num(saved.cursor_row + 1) + ":";
  pieces.push_back(std::move(text));
  return pieces;
}

std::string PlainRepaint(const SavedChatScreen& saved) {
  std::string text = "\r";
  for (int row = 0; row <= saved.cursor_row && row < kChatScreenRows; ++row) {
    const int first = row * kScreenColumns;
    if (row < saved.cursor_row) {
      std::string line;
      for (int col = 0; col < kPlainLineWidth; ++col) line += static_cast<char>(CellAt(saved, first + col).ch);
      line.erase(line.find_last_not_of(' ') + 1);
      text += line + "\r\n";
    } else {
      for (int col = 0; col < saved.cursor_col; ++col) text += static_cast<char>(CellAt(saved, first + col).ch);
    }
  }
  return text;
}

void RestoreChatScreen(const SavedChatScreen& saved) {
  std::copy(saved.cells.begin(), saved.cells.end(), VideoMemory());
  LocalScreen().cursor_col = saved.cursor_col;
  LocalScreen().cursor_row = saved.cursor_row;
  Session().RemoteAttr = saved.remote_attr;
  TextAttr = saved.remote_attr;
  if (!CallerHasSequences()) {
    // The repaint's colours and moves would do nothing on a plain terminal, and its clear
    // would wipe the sysop's screen just put back: the caller gets text only.
    if (!Session().LocalSession) SendRemote(PlainRepaint(saved));
    return;
  }
  DoorClrScr();
  DoorWrite("`a7:");
  for (const std::string& piece : RepaintPieces(saved)) DoorWrite(piece);
  if (const std::string below = RowsBelowForCaller(saved); !below.empty()) {
    AvatarInsertMode = false;
    SendRemote(below);
  }
}
