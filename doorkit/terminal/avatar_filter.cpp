#include "doorkit/terminal/avatar_filter.h"

#include <array>
#include <string_view>
#include <utility>

#include "doorkit/session/session.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/local_console.h"
#include "doorkit/terminal/open_codes.h"
#include "doorkit/terminal/remote_terminal.h"
#include "doorkit/terminal/screen_areas.h"
#include "doorkit/terminal/terminal_sequences.h"
#include "platform/bounded_text.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace {

// ^V ^Y len pattern count must fit the command buffer.
constexpr std::size_t kMaxPattern = kAvatarCommandCapacity - 4;

AvatarFilterState g_state;

std::uint8_t At(std::size_t i) { return g_state.command[i]; }

// After every change of the command: the output path tests the bit, not the command.
void NoteCommand() { NoteCodeOpen(kAvatarCommandOpen, !g_state.command.empty()); }

// The length of the command in g_state.command once known; 0 when it is not known yet, and
// kNotACommand when byte 2 names no command.
constexpr std::size_t kNotACommand = 0xFFFF;
std::size_t CommandLength() {
  const std::size_t have = g_state.command.size();
  switch (static_cast<char>(At(0))) {
    case avatar::kClearScreen: return 1;
    case avatar::kRepeatChar: return 3;
    default: break;  // ^V
  }
  if (have < 2) return 0;
  switch (static_cast<char>(At(1))) {
    case avatar::kSetAttr: return 3;
    case avatar::kBlinkOn:
    case avatar::kCursorUp:
    case avatar::kCursorDown:
    case avatar::kCursorLeft:
    case avatar::kCursorRight:
    case avatar::kClearEol:
    case avatar::kInsertOn:
    case avatar::kDeleteChar: return 2;
    case avatar::kGotoRowCol: return 4;
    case avatar::kScrollUp:
    case avatar::kScrollDown: return 7;
    case avatar::kClearArea: return 5;
    case avatar::kFillArea: return 6;
    case avatar::kRepeatPattern:
      if (have < 3) return 0;
      if (At(2) > kMaxPattern) return kNotACommand;  // could never be held whole
      return At(2) + std::size_t{4};
    default: return kNotACommand;
  }
}

void MoveBy(int dx, int dy) { LocalGotoXY(LocalWhereX() + dx, LocalWhereY() + dy); }

// Performs the complete command in g_state.command locally and passes it on, except ^V ^Y,
// which is expanded through the whole output path instead.
void Perform() {
  const std::string command(g_state.command.view());
  if (At(0) == avatar::kClearScreen) {
    SendRemote(std::string{avatar::kCommand, avatar::kSetAttr, 0x03});
    TextAttr = 3;
    Session().RemoteAttr = 3;
    LocalClrScr();
    AvatarInsertMode = false;
  } else if (At(0) == avatar::kRepeatChar) {
    for (int i = At(2); i > 0; --i) LocalConsoleWrite(At(1));
  } else {
    const char op = static_cast<char>(At(1));
    if (op == avatar::kRepeatPattern) {
      g_state.command.clear();
      NoteCommand();
      const std::string pattern = command.substr(3, static_cast<std::uint8_t>(command[2]));
      // Every repetition goes through the whole output path, so both screens show it.
      struct Repeating {
        Repeating() { g_state.repeating_pattern = true; }
        ~Repeating() { g_state.repeating_pattern = false; }
      } repeating;
      for (int i = static_cast<std::uint8_t>(command.back()); i > 0; --i)
        TextWrite(StdOutput, pattern);
      return;
    }
    AvatarInsertMode = op == avatar::kInsertOn;
    switch (op) {
      case avatar::kSetAttr:
        TextAttr = static_cast<std::uint8_t>(At(2) & 0x7F);
        Session().RemoteAttr = TextAttr;
        break;
      case avatar::kBlinkOn:
        TextAttr = static_cast<std::uint8_t>(TextAttr | 0x80);
        Session().RemoteAttr = TextAttr;
        break;
      case avatar::kCursorUp: MoveBy(0, -1); break;
      case avatar::kCursorDown: MoveBy(0, 1); break;
      case avatar::kCursorLeft: MoveBy(-1, 0); break;
      case avatar::kCursorRight: MoveBy(1, 0); break;
      case avatar::kClearEol: LocalClrEol(); break;
      case avatar::kGotoRowCol: LocalGotoXY(At(3), At(2)); break;
      case avatar::kScrollUp:
      case avatar::kScrollDown:
        ScrollArea(op == avatar::kScrollUp, At(2), At(3), At(4), At(5), At(6));
        break;
      case avatar::kClearArea: ClearArea(At(2), At(3), At(4)); break;
      case avatar::kFillArea: FillArea(At(2), At(3), At(4), At(5)); break;
      case avatar::kDeleteChar: DeleteCharCell(); break;
      default: break;  // ^V ^I: the mirror is already set
    }
  }
  SendRemote(command);
  g_state.command.clear();
  NoteCommand();
}

}  // namespace

bool AvatarCommandOpen() { return !g_state.command.empty(); }

std::string FilterAvatar(std::uint8_t b) {
  if (g_state.command.empty() && !AvatarStartsCommand(b)) return std::string(1, static_cast<char>(b));
  g_state.command.push_back(b);
  NoteCommand();
  const std::size_t length = CommandLength();
  const bool nested_pattern = g_state.repeating_pattern && length != 0 && g_state.command.size() == length &&
                              At(0) == avatar::kCommand && At(1) == avatar::kRepeatPattern;
  if (length == kNotACommand || nested_pattern) {
    // Not an AVATAR command after all (or a pattern inside a pattern): its bytes are
    // ordinary text.
    std::string text(g_state.command.view());
    g_state.command.clear();
    NoteCommand();
    return text;
  }
  if (length != 0 && g_state.command.size() == length) Perform();
  return {};
}

void SwapAvatarFilterState(AvatarFilterState& other) {
  std::swap(g_state, other);
  NoteCommand();
}

void ResetAvatarFilter() {
  g_state.command.clear();
  g_state.repeating_pattern = false;
  NoteCommand();
}
