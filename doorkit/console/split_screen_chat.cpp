/*
 * Runs a chat in two halves of one screen. Each half is a Side with its own cursor and a buffer of
 * text rows; SplitScreenChat picks the Side by the origin of each key and passes it to the editing
 * helpers. These change the buffer and the screens together, and may leave the row one past the
 * half or a word waiting to be carried. ScrollIfBeyond and then PlaceCarriedWord settle both
 * before the next key, in that order.
 */
#include "doorkit/console/split_screen_chat.h"

#include <array>
#include <string>

#include "doorkit/console/chat.h"
#include "doorkit/console/chat_keys.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/key_queues.h"
#include "platform/keyboard.h"

namespace {

using namespace chat_keys;

constexpr int kLineWidth = 79;
constexpr int kLastColumn = kLineWidth - 1;  // 0-based
// The most rows a half can have: at the greatest height, 23, the caller's half runs from offset 11
// to 21.
constexpr int kBuffers = 11;
constexpr int kRedrawStep = 5;
constexpr int kInsertMarkColumn = 75;
const std::string kAvatarDeleteChar = "\x16\x0E";
const std::string kAvatarInsertChar = "\x16\x09";

// Every row is kept exactly kLineWidth characters long, padded with blanks, so col can index it
// directly; each edit has to restore that length. The members top, bottom and row count from 0,
// with top and bottom as offsets on the screen.
struct Side {
  bool insert = false;
  int top = 0, bottom = 0;
  int col = 0, row = 0;
  std::array<std::string, kBuffers> lines;
  std::string carried;

  Side(int top_offset, int bottom_offset) : top(top_offset), bottom(bottom_offset) {
    lines.fill(std::string(kLineWidth, ' '));
  }
  std::string& Line() { return lines[row]; }
  int ScreenLine(int r) const { return top + r + 2; }
};

bool Avatar() { return Session().AvatarOn; }

std::string Num(int n) { return IntToText(n).str(); }

std::string WithoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string Position(const Side& side) {
  return "`g" + Num(side.col + 1) + "," + Num(side.ScreenLine(side.row)) + ":";
}

// Leaves out the control keys that have no meaning here, and the backquote, which would start a
// door output code. Bell, backspace and Enter pass, as the main loop handles them.
bool Ignored(std::uint8_t key) {
  return (key >= 0x01 && key <= 0x06) || (key >= 0x09 && key <= 0x0C) || (key >= 0x0E && key <= 0x1F) ||
         key == 0x60 || key == kDel;
}

void ExtendedKey(Side& side, std::uint8_t scan) {
  switch (scan) {
    case kScanHome: side.col = 0; break;
    case kScanUp: if (side.row > 0) --side.row; break;
    case kScanLeft: if (side.col > 0) --side.col; break;
    case kScanRight: if (side.col < kLastColumn) ++side.col; break;
    case kScanEnd:
      // One past the last character that is not blank, but held on the last column when the row is
      // full.
      side.col = std::min(static_cast<int>(WithoutTrailingBlanks(side.Line()).size()), kLastColumn);
      break;
    // Not bounded here: ScrollIfBeyond brings the row back into the half before the row is used
    // again.
    case kScanDown: ++side.row; break;
    case kScanIns:
      side.insert = !side.insert;
      // The mark stands in this side's title bar, on the line above its first row; the text colour
      // is set again after it.
      DoorWrite("`g" + Num(kInsertMarkColumn) + "," + Num(side.top + 1) + ":`a112:" + (side.insert ? "I" : " ") +
                "`a3:");
      break;
    case kScanDel: {
      std::string& line = side.Line();
      line.erase(side.col, 1);
      line.push_back(' ');
      // Without AVATAR the rest of the row is written again one place to the left, and the added
      // blank wipes the old last character.
      DoorWrite(Avatar() ? kAvatarDeleteChar : WithoutTrailingBlanks(line.substr(side.col)) + " ");
      break;
    }
    default: break;
  }
}

void Backspace(Side& side) {
  if (side.col == 0) return;
  std::string& line = side.Line();
  line.erase(side.col - 1, 1);
  line.push_back(' ');
  --side.col;
  DoorWrite("`x-1:" + (Avatar() ? kAvatarDeleteChar : WithoutTrailingBlanks(line.substr(side.col)) + " "));
}

// At the margin the word being typed moves to the next row whole when the line holds a blank.
void WrapAtMargin(Side& side) {
  std::string& line = side.Line();
  // Also the loop's guard: without a blank it would empty the line. In that case the full row
  // stays whole and the next one starts empty.
  if (line.find(' ') != std::string::npos) {
    if (Avatar()) DoorWrite(kAvatarDeleteChar);
    std::string carried;
    while (line.back() != ' ') {
      carried.insert(carried.begin(), line.back());
      line.pop_back();
      DoorWrite("\b \b");
    }
    line.resize(kLineWidth, ' ');
    // Held back rather than written now, because the next row may not exist until ScrollIfBeyond
    // has made room.
    side.carried = carried;
  }
  ++side.row;
  side.col = 0;
}

void TypeCharacter(Side& side, std::uint8_t key) {
  std::string& line = side.Line();
  const char c = static_cast<char>(key);
  if (side.insert) {
    line.insert(line.begin() + side.col, c);
    // The character pushed past the right edge is lost, which keeps the row at its fixed length.
    line.pop_back();
    DoorWrite(Avatar() ? kAvatarInsertChar + c : WithoutTrailingBlanks(line.substr(side.col)));
  } else {
    line[side.col] = c;
    DoorWrite(Position(side) + c);
  }
  if (++side.col >= kLineWidth) WrapAtMargin(side);
}

void ScrollIfBeyond(Side& side) {
  if (side.top + side.row <= side.bottom) return;
  const int step = Avatar() ? 1 : kRedrawStep;
  // Leaves the cursor on the first row that the shift empties. In the caller's half at height 23,
  // row 11 becomes row 6 with the redraw step and row 10 with AVATAR; in a very short half it
  // stops at 0.
  side.row = std::max(side.row - step, 0);
  // Going upward matters: each row is copied from one that has not been overwritten yet.
  for (int i = 0; i < kBuffers; ++i)
    side.lines[i] = i + step < kBuffers ? side.lines[i + step] : std::string(kLineWidth, ' ');
  // An AVATAR terminal scrolls the region by itself; for others all rows of the half are drawn
  // again, which is why they move several rows at a time.
  if (Avatar()) {
    const std::string scroll{'\x16', '\x0A', '\x01', static_cast<char>(side.top + 2), '\x01',
                             static_cast<char>(side.bottom + 2), '\x50'};
    DoorWrite(scroll);
    return;
  }
  for (int r = 0; side.top + r <= side.bottom; ++r) {
    DoorWrite("`g1," + Num(side.ScreenLine(r)) + ":" + WithoutTrailingBlanks(side.lines[r]));
    DoorClrEol();
  }
}

void PlaceCarriedWord(Side& side) {
  if (side.carried.empty()) return;
  std::string& line = side.Line();
  line = side.carried;
  line.resize(kLineWidth, ' ');
  // A carried word is shorter than the row, since the row it came from held a blank, so this
  // column is valid.
  side.col = static_cast<int>(side.carried.size());
  DoorWrite(side.carried);
  side.carried.clear();
}

void DrawTitleBars(int height) {
  const DoorSession& s = Session();
  DoorClrScr();
  DoorWrite("`a112:" + LiteralChatText(s.BbsConfigRecord.SysopName().view()));
  DoorClrEol();
  DoorWrite("`g1," + Num(height / 2 + 1) + ":" + LiteralChatText(s.ExitInfoRecord.UserName().view()));
  DoorClrEol();
  DoorWrite("`a3:`g1,2:");
}

}  // namespace

bool SplitScreenFits() { return Session().ExitInfoRecord.ScreenLength() >= kSplitScreenShortest; }

int SplitScreenChat() {
  auto& table = Session().HotKeyTable;
  const HotKeyAction up = table[kScanUp], down = table[kScanDown];
  // Emptied so that cursor up and down move within the chat instead of changing the caller's time.
  // The destructor of restore puts the actions back on every way out of the function, including an
  // exception.
  table[kScanUp] = table[kScanDown] = nullptr;
  struct ArrowSlots {
    HotKeyAction up, down;
    ~ArrowSlots() {
      Session().HotKeyTable[kScanUp] = up;
      Session().HotKeyTable[kScanDown] = down;
    }
  } restore{up, down};

  // At most 23 lines, as the status area takes the two lines below them on the local screen.
  const int height = std::min<int>(Session().ExitInfoRecord.ScreenLength(), 23);
  DrawTitleBars(height);
  Side sysop(0, height / 2 - 2);
  Side caller(height / 2, height - 2);
  int result = kChatEnded;
  for (;;) {
    const std::uint8_t key = DoorReadKey();
    // Taken before ExtendedKey reads the scan code, so the whole key belongs to the side that
    // began it.
    const bool local = LastKeyLocal;
    Side& side = local ? sysop : caller;
    // Both sides share one real cursor, so it is moved to the typist's place before the key acts.
    DoorWrite(Position(side));
    if (local && key == kEsc) break;
    if (local && key == kCtrlS) {
      result = kChatSwitch;
      break;
    }
    if (key == 0) {
      ExtendedKey(side, DoorReadKey());
    } else if (Ignored(key)) {
    } else if (key == kBel) {
      SendRemoteChar(kBel);
    } else if (key == kBs) {
      Backspace(side);
    } else if (key == kCr) {
      side.col = 0;
      ++side.row;
    } else {
      TypeCharacter(side, key);
    }
    // The order counts: scrolling settles the row, the cursor goes there, and the carried word is
    // then written at the cursor.
    ScrollIfBeyond(side);
    DoorWrite(Position(side));
    PlaceCarriedWord(side);
  }
  DoorClrScr();
  return result;
}
