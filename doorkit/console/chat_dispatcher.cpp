/*
 * Chooses and runs the sysop's chat. DoorChat saves the screen, marks the chat active, asks
 * ChooseChat for a mode and then either runs the external program once or loops through RunScreen
 * until a screen answers kChatEnded. ChooseChat settles which richer screen the caller can have
 * and, separately, whether to start in it. ChatActive and the session's TimeFrozen stay set for
 * the whole run.
 */
#include <cstdlib>

#include "doorkit/console/chat.h"
#include "doorkit/console/chat_repaint.h"
#include "doorkit/console/emsi_chat.h"
#include "doorkit/console/external_chat.h"
#include "doorkit/console/line_chat.h"
#include "doorkit/console/split_screen_chat.h"
#include "doorkit/console/status_line.h"
#include "doorkit/session/session.h"
#include "doorkit/text/text_helpers.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

bool ChatActive = false;

namespace {

bool Contains(const Text& text, std::string_view word) {
  return text.view().find(word) != std::string_view::npos;
}

Text TuvoChatVariable() {
  const char* value = std::getenv("TuvoChat");
  return value == nullptr ? Text() : Text(value);
}

bool ShiftHeld() { return (ShiftFlags() & (kShiftLeft | kShiftRight)) != 0; }

int RunScreen(int mode, bool use_richer) {
  // Line chat runs whenever use_richer is false, whatever the mode, so Ctrl-S can flip that flag
  // and mode still remembers which richer screen to return to.
  if (!use_richer || mode == kLineChatMode) return LineChat();
  return mode == kSplitScreenMode ? SplitScreenChat() : EmsiChat();
}

}  // namespace

bool CallerHasEmsiChat() {
  const ExitInfoImage& r = Session().ExitInfoRecord;
  return r.IemsiSession() && Contains(UpperText437(r.RemoteCapabilities()), "CHT");
}

bool CallerHasRicherChat() {
  const DoorSession& s = Session();
  return ((s.AnsiOn || s.AvatarOn) && SplitScreenFits()) || CallerHasEmsiChat();
}

ChatChoice ChooseChat(bool shift_held, std::string_view tuvo_chat) {
  const DoorSession& s = Session();
  ChatChoice choice;
  if ((s.AnsiOn || s.AvatarOn) && SplitScreenFits()) choice.mode = kSplitScreenMode;
  if (CallerHasEmsiChat()) choice.mode = kEmsiChatMode;
  choice.use_richer = true;
  const Text allowed = UpperText437(Text(tuvo_chat));
  // An unset or empty variable leaves the richer screen allowed. Otherwise a tag must match: in
  // split-screen mode with ANSI on and AVATAR off, "avt" makes the chat start as line chat.
  if (!allowed.empty() && choice.mode != kLineChatMode) {
    choice.use_richer = (s.AnsiOn && Contains(allowed, "ANS")) || (s.AvatarOn && Contains(allowed, "AVT")) ||
                        (choice.mode == kEmsiChatMode && Contains(allowed, "EMSI"));
  }
  if (choice.mode == kLineChatMode || shift_held) choice.use_richer = false;
  // EMSI mode or a held Shift keeps the external program out even when a command is set.
  choice.external = !s.BbsConfigRecord.ExternalChatCmd().empty() && choice.mode < kEmsiChatMode && !shift_held;
  return choice;
}

void DoorChat() {
  const bool shift_held = ShiftHeld();
  if (ChatActive) return;
  DoorSession& s = Session();
  const SavedChatScreen saved = SaveChatScreen();
  s.ExitInfoRecord.SetWantsChat(false);
  DoorStatusPage(s.ExitInfoRecord.StatusPage() + 10);
  NoSound();
  s.SysopKeysOn = true;
  // Kept so that a chat started while the time already stood still leaves it frozen afterwards.
  const bool time_was_frozen = s.TimeFrozen;
  s.TimeFrozen = true;
  ChatActive = true;
  // Carrier loss or a hot key that ends the program leaves through here as well: a later
  // test or a door's exit procedure must not find a chat still marked as running.
  struct ChatEnd {
    bool frozen;
    ~ChatEnd() {
      ChatActive = false;
      Session().TimeFrozen = frozen;
    }
  } end{time_was_frozen};

  ChatChoice choice = ChooseChat(shift_held, TuvoChatVariable().view());
  if (choice.external) {
    RunExternalChat();
  } else {
    for (;;) {
      const int result = RunScreen(choice.mode, choice.use_richer);
      if (result == kChatEnded) break;
      if (result == kChatSwitch) {
        choice.use_richer = !choice.use_richer;
      } else {
        // Reached for any other result, such as kChatEmsiRefused; use_richer is left as it is, so
        // split screen follows if it fits, else line chat.
        choice.mode = (s.AnsiOn || s.AvatarOn) && SplitScreenFits() ? kSplitScreenMode : kLineChatMode;
      }
    }
  }
  RestoreChatScreen(saved);
}

std::string LiteralChatText(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == 0x60) {
      out += "``";
    } else {
      out += b < 0x20 ? ' ' : c;
    }
  }
  return out;
}

void ResetChat() { ChatActive = false; }
