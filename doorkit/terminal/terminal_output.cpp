#include "doorkit/terminal/terminal_output.h"

#include <string>

#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/console_hooks.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/remote_terminal.h"
#include "doorkit/terminal/terminal_sequences.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace {

// Text for both screens goes through the standard output, which the door's text device
// serves once the session runs.
void WriteThroughDevice(std::string_view text) { TextWrite(StdOutput, text); }

void SyncIfSequences() {
  if (Session().DoorActive && CallerHasSequences()) SyncRemoteAttr();
}

bool UserWantsClearScreen() {
  return (Session().ExitInfoRecord.UserAttr() & kUserAttrClearScreen) != 0;
}

// A plain terminal knows only line ends, blanks and backspaces: both screens walk the
// same way. Rows above the cursor cannot be reached. Each loop also stops when a write
// did not move the cursor (a window narrower than the target), so that it cannot hang.
void PlainMove(int x, int y) {
  while (LocalWhereY() < y) {
    const int before = LocalWhereY();
    WriteThroughDevice("\r\n");
    if (LocalWhereY() <= before) break;
  }
  while (LocalWhereX() < x) {
    const int before = LocalWhereX();
    WriteThroughDevice(" ");
    if (LocalWhereX() <= before) break;
  }
  while (LocalWhereX() > x) {
    const int before = LocalWhereX();
    WriteThroughDevice("\b");
    if (LocalWhereX() >= before) break;
  }
}

}  // namespace

void SyncRemoteAttr() {
  if (TextAttr == Session().RemoteAttr) return;
  const Emulation emulation = CallerEmulation();
  if (!Session().LocalSession) {
    if (emulation == Emulation::kAvatar) {
      AvatarInsertMode = false;
      SendRemote(AvatarColourSequence(TextAttr));
    } else if (emulation == Emulation::kAnsi) {
      SendRemote(AnsiColourSequence(Session().RemoteAttr, TextAttr));
    }
    // A plain terminal shows no colour: nothing to send.
  }
  if (emulation != Emulation::kPlain) Session().RemoteAttr = TextAttr;
}

void DoorTextColor(int colour) {
  LocalTextColor(colour & 0xFF);
  SyncIfSequences();
}

void DoorTextBackground(int colour) {
  LocalTextBackground(colour & 0xFF);
  SyncIfSequences();
}

void DoorLowVideo() {
  LocalLowVideo();
  SyncIfSequences();
}

void DoorHighVideo() {
  LocalHighVideo();
  SyncIfSequences();
}

[[gnu::hot]] void DoorGotoXY(int x, int y) {
  if (!Session().DoorActive) {
    LocalGotoXY(x, y);
    return;
  }
  // Columns and rows count from 1; 0 (outside the contract) is taken as 1.
  if (x > kScreenColumns) x = kScreenColumns;
  if (y > kScreenRows) y = kScreenRows;
  if (y > DoorLastRow()) y = DoorLastRow();
  if (x < 1) x = 1;
  if (y < 1) y = 1;
  const int fx = LocalWhereX();
  const int fy = LocalWhereY();
  if (x == fx && y == fy) return;

  switch (CallerEmulation()) {
    case Emulation::kAvatar:
      AvatarInsertMode = false;
      SendRemote(AvatarMoveSequence(fx, fy, x, y));
      LocalGotoXY(x, y);
      break;
    case Emulation::kAnsi:
      if (!Session().LocalSession) SendRemote(AnsiMoveSequence(fx, fy, x, y));
      LocalGotoXY(x, y);
      break;
    case Emulation::kPlain:
      PlainMove(x, y);
      break;
  }
}

void DoorClrScr() {
  if (!Session().DoorActive) {
    LocalClrScr();
    return;
  }
  WriteThroughDevice("");  // text still waiting in the device goes out first
  const Emulation emulation = CallerEmulation();
  if (emulation != Emulation::kPlain || UserWantsClearScreen()) {
    // A colon shown and erased again on both screens.
    WriteThroughDevice(":\b \b");
    TextAttr = 3;
    Session().RemoteAttr = 3;
    LocalClrScr();
    if (emulation == Emulation::kAnsi) {
      SendRemote("\x1B[0;36m\x1B[2J\x1B[H");
    } else {
      // AVATAR, and a plain caller who asked for clearing: ^V ^A 03h ^L.
      AvatarInsertMode = false;
      SendRemote(std::string{avatar::kCommand, avatar::kSetAttr, 0x03, avatar::kClearScreen});
    }
  }
  ShowWaitingNodeMessages();
}

void DoorClrEol() {
  if (!Session().DoorActive) {
    LocalClrEol();
    return;
  }
  switch (CallerEmulation()) {
    case Emulation::kAvatar:
      LocalClrEol();
      AvatarInsertMode = false;
      SendRemote(std::string{avatar::kCommand, avatar::kClearEol});
      break;
    case Emulation::kAnsi:
      LocalClrEol();
      SendRemote("\x1B[K");  // EL: ECMA-48 8.3.41
      break;
    case Emulation::kPlain:
      break;  // a plain terminal cannot clear part of a line
  }
}

void DoorRepeatChar(char ch, std::uint8_t count) {
  // The AVATAR repeat command is only sent into a running session; before it the output
  // is the local screen alone, which would show the command bytes.
  if (Session().DoorActive && CallerEmulation() == Emulation::kAvatar && count >= 3) {
    WriteThroughDevice(std::string{avatar::kRepeatChar, ch, static_cast<char>(count)});
    return;
  }
  const char one[1] = {ch};
  for (int i = 0; i < count; ++i) WriteThroughDevice(std::string_view(one, 1));
}
