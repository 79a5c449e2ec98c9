#include "doorkit/terminal/door_device.h"

#include <array>
#include <cstring>
#include <string_view>

#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/line_input.h"
#include "doorkit/terminal/output_path.h"

namespace {

int DoNothing(TextRec&) { return 0; }

// The pending bytes are copied out and the buffer emptied before any of them is processed:
// a code that writes (a cursor move, a repeated character) then fills a buffer of its own
// and comes back through here without disturbing this piece.
[[gnu::noinline]] void OutputPendingPiece(TextRec& f) {
  std::array<char, 128> piece;
  const std::size_t length = f.buf_pos < piece.size() ? f.buf_pos : piece.size();
  std::memcpy(piece.data(), f.buffer.data(), length);
  f.buf_pos = 0;
  OutputPiece(std::string_view(piece.data(), length));
}

// A character at a time, the common write, is copied out in a register.
void OutputPending(TextRec& f) {
  if (f.buf_pos != 1) return OutputPendingPiece(f);
  const char c = static_cast<char>(f.buffer[0]);
  f.buf_pos = 0;
  OutputPiece(std::string_view(&c, 1));
}

}  // namespace

void InstallDoorDevice() {
  Session().SavedInput = StdInput;
  Session().SavedOutput = StdOutput;
  AssignDoor(StdInput);
  AssignDoor(StdOutput);
  TextReset(StdInput);
  TextRewrite(StdOutput);
}

void AssignDoor(TextRec& f) {
  f = TextRec{};
  f.handle = kDeviceHandle;
  f.mode = kFmClosed;
  f.buf_size = 128;
  f.open_func = DoorOpen;
  f.inout_func = DoorInOut;
  f.flush_func = DoorInOut;
  f.close_func = DoNothing;
  f.name.clear();
}

int DoorOpen(TextRec& f) {
  if (f.mode == kFmInput) f.flush_func = DoNothing;
  return 0;
}

[[gnu::hot]] int DoorInOut(TextRec& f) {
  if (f.mode == kFmInput)
    ReadTypedLine(f);
  else
    OutputPending(f);
  DoorKeyPressed();
  return 0;
}

Text DoorReadLn() { return Text(TextReadLn(StdInput)); }

// The plain writes through the standard output: the door's text device once the session
// runs, the local screen before.
void DoorWrite(std::string_view text) { TextWrite(StdOutput, text); }
void DoorWriteLn(std::string_view text) { TextWriteLn(StdOutput, text); }
