#include "doorkit/console/emsi_chat.h"

#include <string>

#include "doorkit/console/chat.h"
#include "doorkit/console/chat_keys.h"
#include "doorkit/console/emsi_chat_handshake.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/key_queues.h"
#include "platform/screen.h"

namespace {

using namespace chat_keys;

constexpr std::size_t kLineWidth = 79;
constexpr std::uint8_t kTitleAttr = 112;
constexpr std::uint8_t kTypingAttr = 3;

struct Half {
  int first_line, last_line;  // 1-based screen lines of its window
  std::string line;
  int row = 0;
  bool local;  // the sysop's half: what is typed there reaches the caller too
};

// The backtick is dropped because the door output would read it as the start of a code. ESC and
// Ctrl-S fall in these ranges too, so from the caller they do nothing.
bool Ignored(std::uint8_t key) {
  return (key >= 0x01 && key <= 0x06) || (key >= 0x09 && key <= 0x0C) || (key >= 0x0E && key <= 0x1F) ||
         key == 0x60 || key == kDel;
}

// What a side types: the sysop's through the door output (both screens), the caller's on
// the sysop's screen alone, since the caller's terminal shows its own.
void WriteFor(const Half& half, std::string_view text) {
  if (half.local)
    DoorWrite(text);
  else
    LocalWrite(text);
}

void EnterHalf(const Half& half) {
  LocalWindow(1, half.first_line, kScreenColumns, half.last_line);
  LocalGotoXY(static_cast<int>(half.line.size()) + 1, half.row + 1);
}

// Carries the unfinished last word to the next row: 79 characters ending in " wor" lose those
// three letters, which reappear below. Without a blank nothing is carried and the new row starts
// empty.
void BreakAtMargin(Half& half) {
  std::string carried;
  const std::size_t blank = half.line.rfind(' ');
  if (blank != std::string::npos) {
    carried = half.line.substr(blank + 1);
    for (std::size_t i = 0; i < carried.size(); ++i) LocalWrite("\b \b");
  }
  LocalWrite("\r\n");
  LocalWrite(carried);
  half.line = carried;
  half.row = LocalWhereY() - 1;
}

void TypeKey(Half& half, std::uint8_t key) {
  if (key == kBel) {
    if (half.local) SendRemoteChar(kBel);
  } else if (key == kBs) {
    // An empty line stops backspace here, so it can't climb to the row above.
    if (half.line.empty()) return;
    WriteFor(half, "\b");
    LocalWrite(" \b");
    half.line.pop_back();
  } else if (key == kCr) {
    WriteFor(half, "\r\n");
    half.line.clear();
    half.row = LocalWhereY() - 1;
  } else if (!Ignored(key)) {
    if (half.line.size() >= kLineWidth) BreakAtMargin(half);
    WriteFor(half, std::string(1, static_cast<char>(key)));
    half.line.push_back(static_cast<char>(key));
  }
}

// A name for a title bar on the sysop's screen alone: the local write acts on control bytes
// (BEL, BS, CR, LF) but on no codes, so only those become blanks.
std::string LocalTitle(std::string_view name) {
  std::string shown(name);
  for (char& c : shown)
    if (static_cast<std::uint8_t>(c) < 0x20) c = ' ';
  return shown;
}

void DrawTitles() {
  const DoorSession& s = Session();
  DoorClrScr();
  LocalWindow(1, 1, kScreenColumns, 23);
  TextAttr = kTitleAttr;
  LocalGotoXY(1, 1);
  LocalWrite(LocalTitle(s.BbsConfigRecord.SysopName().view()));
  LocalClrEol();
  LocalGotoXY(1, 12);
  LocalWrite(LocalTitle(s.ExitInfoRecord.UserName().view()));
  LocalClrEol();
  TextAttr = kTypingAttr;
}

}  // namespace

int EmsiChat() {
  if (!EmsiChatHandshake(true)) return kChatEmsiRefused;
  const LocalScreenState kept = LocalScreenView();
  DrawTitles();
  Half sysop{2, 11, {}, 0, true};
  Half caller{13, 23, {}, 0, false};
  int result = kChatEnded;
  for (;;) {
    const std::uint8_t key = DoorReadKey();
    Half& half = LastKeyLocal ? sysop : caller;
    EnterHalf(half);
    if (half.local && key == kEsc) break;
    if (half.local && key == kCtrlS) {
      result = kChatSwitch;
      break;
    }
    if (key == 0) {
      DoorReadKey();
      continue;
    }
    TypeKey(half, key);
  }
  LocalScreenState& screen = LocalScreen();
  screen.window_left = kept.window_left;
  screen.window_top = kept.window_top;
  screen.window_right = kept.window_right;
  screen.window_bottom = kept.window_bottom;
  LocalClrScr();
  EmsiChatHandshake(false);
  DoorClrScr();
  return result;
}
