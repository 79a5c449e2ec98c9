#include "doorkit/console/node_messages.h"

#include <string>

#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/door_input.h"
#include "doorkit/text/text_helpers.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace {

constexpr std::uint8_t kWaitForEnter = 0x01;
constexpr std::size_t kPiece = 128;  // the text device's buffer

bool g_showing = false;

std::string NodeMessageFile() {
  const DoorSession& s = Session();
  const Text activity_dir = s.BbsConfigRecord.ActivityDir();
  const Text dir = activity_dir.empty() ? s.BbsDir : WithBackslash(activity_dir);
  return dir.str() + "NODE" + IntToText(s.LineNumber).str() + ".RA";
}

// Each line byte by byte, however long it is, in pieces of the device's size; a line ends
// at CR LF, CR or LF and goes out with CR LF.
void ShowLines(TextRec& f) {
  std::string piece;
  auto show_piece = [&piece] {
    if (!piece.empty()) DoorWrite(piece);
    piece.clear();
  };
  while (!TextEof(f)) {
    while (!TextEoln(f)) {
      const std::uint8_t b = TextReadChar(f);
      if (b == kWaitForEnter) {
        show_piece();
        WaitForKeyIn("\r");
      } else {
        piece += static_cast<char>(b);
        if (piece.size() == kPiece) show_piece();
      }
    }
    TextReadLn(f);  // the line end
    show_piece();
    DoorWriteLn("");
  }
}

}  // namespace

void ShowNodeMessages() {
  // The clear at the end calls this again: by then the file is gone, unless deleting it
  // failed, which ends the program before.
  if (g_showing || !Session().BbsConfigRecord.MultiLine()) return;
  TextRec f;
  const std::string path = NodeMessageFile();
  AssignText(f, path);
  f.lf_ends_line = true;  // a board on Linux writes LF alone
  if (TextReset(f) != 0) return;
  g_showing = true;
  try {
    ShowLines(f);
    IoCheck(TextClose(f));
    IoCheck(DosDelete(path));
  } catch (...) {
    g_showing = false;
    throw;
  }
  g_showing = false;
  DoorClrScr();
}

void ResetNodeMessages() { g_showing = false; }
