#include "doorkit/console/chat_repaint.h"

#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/remote_terminal.h"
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
  const std::uint8_t* video = VideoMemory();
  std::copy(video, video + kChatScreenBytes, saved.cells.begin());
  saved.cursor_col = LocalScreen().cursor_col;
  saved.cursor_row = LocalScreen().cursor_row;
  saved.remote_attr = Session().RemoteAttr;
  return saved;
}

std::vector<std::string> RepaintPieces(const SavedChatScreen& saved) {
  std::vector<std::string> pieces;
  std::string text;
  std::uint8_t last_attr = 7;
  int index = 0;
  while (index < kCells) {
    const Cell cell = CellAt(saved, index);
    const int col = index % kScreenColumns;
    int count = 1;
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
      text += "`g" + Num(col + count + 1) + "," + Num(row + 1) + ":";
    } else if (count <= 4 || cell.ch == 0x60) {  // a repeated backtick would open a code
      for (int i = 0; i < count; ++i) text += Shown(cell.ch);
    } else {
      text += "`d" + Num(cell.ch) + "," + Num(count) + ":";
    }
    index += count;
    if (index % kScreenColumns == 0) text += "`g1,1:`y" + Num(row + 2) + ":";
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
}
