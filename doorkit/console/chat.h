// The sysop's chat with the caller (Alt-C): the dispatcher that chooses the chat screen, and
// what the screens share. The screens themselves are line_chat, split_screen_chat and
// emsi_chat; the capture log is chat_capture; the caller's screen is put back by chat_repaint.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True while a chat runs; a second Alt-C then does nothing.
extern bool ChatActive;

// What a chat screen answers when it ends.
inline constexpr int kChatEnded = 0;        // ESC
inline constexpr int kChatSwitch = 1;       // Ctrl-S: the other screen
inline constexpr int kChatEmsiRefused = 2;  // the caller's terminal did not enter EMSI chat

// The screens the dispatcher can run.
inline constexpr int kLineChatMode = 0;
inline constexpr int kSplitScreenMode = 1;
inline constexpr int kEmsiChatMode = 2;

struct ChatChoice {
  int mode = kLineChatMode;
  bool use_richer = false;  // start with the richer screen of mode, not line chat
  bool external = false;    // run ExternalChatCmd instead of a built-in screen
};

// The dispatcher's choice for the session as it is: emulation, IEMSI chat support, the
// TuvoChat variable (tuvo_chat) and ExternalChatCmd. shift_held: Shift was down at Alt-C.
ChatChoice ChooseChat(bool shift_held, std::string_view tuvo_chat);

// The caller announced EMSI chat through IEMSI ("CHT" in RemoteCapabilities).
bool CallerHasEmsiChat();
// Line chat's Ctrl-S leads somewhere: ANSI, AVATAR or EMSI chat.
bool CallerHasRicherChat();

// Alt-C: saves the screen, freezes the caller's time, runs the chosen chat until the sysop
// ends it and paints the caller's screen again.
void DoorChat();

// Text from outside (a name from the drop file) written so that nothing in it acts as a
// backtick or control code: a backtick doubled, control bytes as blanks.
std::string LiteralChatText(std::string_view text);

// No chat running.
void ResetChat();
