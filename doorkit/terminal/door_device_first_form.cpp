// First form of the door text device: output through the AVATAR filter to the caller and the
// local interpreter, line input from both keyboards; no codes, no abort keys yet.
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/door_device.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/local_ansi.h"
#include "platform/runtime.h"

Text AbortKeys;

namespace {

int Nothing(TextRec&) { return 0; }

void Echo(std::string_view text) {
  TextWrite(StdOutput, text);
}

int LineInput(TextRec& f) {
  std::uint16_t count = 0;
  for (;;) {
    const std::uint8_t key = DoorReadKey();
    if (key == 0) {
      // An extended key comes as 00h and a scan code; the second read discards the code, or Up
      // (72) would be typed as "H".
      DoorReadKey();
    } else if (key == 8) {
      if (count > 0) {
        --count;
        Echo("\b \b");
      }
    } else if (key == 13) {
      Echo("\r\n");
      break;
    } else if (key >= 0x20 && count < 126) {
      // At 126 characters the line is full: CR and LF then take places 126 and 127, and buf_end is
      // 128.
      Echo(std::string_view(reinterpret_cast<const char*>(&key), 1));
      f.buffer[count++] = key;
    }
  }
  f.buffer[count] = 13;
  f.buffer[count + 1] = 10;
  f.buf_pos = 0;
  f.buf_end = static_cast<std::uint16_t>(count + 2);
  return 0;
}

int Output(TextRec& f) {
  const std::string piece(reinterpret_cast<const char*>(f.buffer.data()), f.buf_pos);
  // The bytes are already copied, so a write made while they are being sent starts on an empty
  // buffer.
  f.buf_pos = 0;
  for (char c : piece) {
    const std::string t = FilterAvatar(static_cast<std::uint8_t>(c));
    SendRemote(t);
    for (char b : t) LocalAnsiWrite(static_cast<std::uint8_t>(b));
  }
  return 0;
}

int InOut(TextRec& f) {
  const int result = f.mode == kFmInput ? LineInput(f) : Output(f);
  // Polling after every transfer keeps key intake and the time watch running while the door only
  // writes.
  DoorKeyPressed();
  return result;
}

int Open(TextRec& f) {
  // AssignDoor sets InOut as the flush for both modes; on input a flush would wait for a whole
  // typed line.
  if (f.mode == kFmInput) f.flush_func = Nothing;
  return 0;
}

void AssignDoor(TextRec& f) {
  f = TextRec{};
  f.open_func = Open;
  f.inout_func = InOut;
  f.flush_func = InOut;
  f.close_func = Nothing;
}

}  // namespace

void InstallDoorDevice() {
  DoorSession& s = Session();
  // Saved first, because AssignDoor overwrites the whole record.
  s.SavedInput = StdInput;
  s.SavedOutput = StdOutput;
  AssignDoor(StdInput);
  AssignDoor(StdOutput);
  IoCheck(TextReset(StdInput));
  IoCheck(TextRewrite(StdOutput));
}

std::string DoorReadLn() { return TextReadLn(StdInput); }
