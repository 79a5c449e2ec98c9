/*
 * Runs a chat in which sysop and caller type into one shared line buffer. LineChat reads a key,
 * learns from LastKeyLocal whose it was, and lets that decide the colour and whether the control
 * keys count: only local ones end, switch or capture. A line goes to CaptureLine when Enter or the
 * margin finishes it, and the unfinished one goes to CloseChatCapture at the end.
 */
#include "doorkit/console/line_chat.h"

#include "doorkit/console/chat.h"
#include "doorkit/console/chat_capture.h"
#include "doorkit/console/chat_keys.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/key_queues.h"

namespace {

using namespace chat_keys;

constexpr std::uint8_t kCtrlA = 0x01;
constexpr std::size_t kWrapAt = 79;

// The backquote is refused because the door's colour codes begin with it; bytes from 0x80 up pass.
bool Typeable(std::uint8_t key) { return key >= 0x20 && key != 0x60 && key != 0x7F; }

bool EndsWord(char c) { return c == ' ' || c == '-'; }

// The line has reached the margin: the word being typed moves to the next line whole when
// the line holds a break, else the line breaks where it stands.
void WrapLine(std::string& line) {
  std::string carried;
  // This test also guards the loop below, which would otherwise empty the line and call back() on
  // nothing.
  if (line.find_first_of(" -") != std::string::npos) {
    while (!EndsWord(line.back())) {
      carried.insert(carried.begin(), line.back());
      line.pop_back();
      DoorWrite("\b \b");
    }
  }
  DoorWriteLn();
  CaptureLine(line);
  line = carried;
  if (!carried.empty()) DoorWrite(carried);
}

}  // namespace

int LineChat() {
  DoorWriteLn();
  DoorWriteLn();
  DoorWriteLn(Session().ChatStartText.view());
  TextWriteLn(Session().SavedOutput, "\xFE Press ^A for capture, or ^S for splitscreen chat.");
  DoorWrite(kSysopChatColour);
  // Matches the colour just written, so the first key from the caller switches it.
  bool last_local = true;
  std::string line;
  int result = kChatEnded;
  for (;;) {
    const std::uint8_t key = DoorReadKey();
    const bool local = LastKeyLocal;
    if (local != last_local) {
      DoorWrite(local ? kSysopChatColour : kCallerChatColour);
      last_local = local;
    }
    // An extended key arrives as 0 and a scan code; the code is read and dropped so that it is not
    // typed as a letter.
    if (key == 0) {
      DoorReadKey();
    } else if (local && key == kEsc) {
      break;
    } else if (local && key == kCtrlS && CallerHasRicherChat()) {
      result = kChatSwitch;
      break;
    } else if (local && key == kCtrlA) {
      ToggleChatCapture(line);
    } else if (key == kBel) {
      DoorWrite("\a");
    } else if (key == kBs) {
      // Erasing stops at the start of the current line; a wrapped or finished line cannot be
      // reached.
      if (!line.empty()) {
        DoorWrite("\b \b");
        line.pop_back();
      }
    } else if (key == kCr) {
      DoorWriteLn();
      CaptureLine(line);
      line.clear();
    } else if (Typeable(key)) {
      DoorWrite(std::string(1, static_cast<char>(key)));
      line.push_back(static_cast<char>(key));
      if (line.size() >= kWrapAt) WrapLine(line);
    }
  }
  CloseChatCapture(line);
  DoorWriteLn();
  DoorWriteLn(Session().ChatEndText.view());
  return result;
}
