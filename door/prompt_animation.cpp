#include "door/prompt_animation.h"

#include "doorkit/door.h"

namespace {
constexpr unsigned kFramePauseMs = 30;
}

bool PlayPromptFrame(TextRec& file, bool& key_seen) {
  DoorGotoXY(1, kPromptRow);
  // A file without any character gives frames that write nothing but still pause.
  if (!TextEof(file)) {
    do {
      const char ch = static_cast<char>(TextReadChar(file));
      TextWrite(StdOutput, std::string_view(&ch, 1));
      if (DoorKeyPressed()) return true;
    } while (!TextEoln(file));
  }
  if (DoorKeyPressed()) key_seen = true;
  DoorDelay(kFramePauseMs);
  TextReadLn(file);  // the rest of the line and its line end
  if (TextEof(file)) {
    IoCheck(TextReset(file));
    if (key_seen) return true;
  }
  return false;
}

[[gnu::hot]] void PromptAnimation(std::string_view path) {
  TextRec file;
  AssignText(file, path);
  IoCheck(TextReset(file));
  bool key_seen = false;
  while (!PlayPromptFrame(file, key_seen)) {
  }
  IoCheck(TextClose(file));
}
