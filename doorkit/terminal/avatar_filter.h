// The first stage of the output path: collects AVATAR commands (AVT/0+), performs each
// complete one on the local screen and passes it on to the caller's terminal as it came;
// every other byte is handed back for the rest of the path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/terminal/terminal_sequences.h"
#include "platform/bounded_text.h"

// The text to pass on for byte b: b itself, nothing while a command is being collected,
// or the bytes of a command that turned out not to be one.
std::string FilterAvatar(std::uint8_t b);
// A command is being collected: every byte goes to it.
bool AvatarCommandOpen();
// The bytes that begin a command; with none open, FilterAvatar hands every other byte back
// unchanged, doing nothing else.
constexpr bool AvatarStartsCommand(std::uint8_t b) {
  return b == static_cast<std::uint8_t>(avatar::kClearScreen) || b == static_cast<std::uint8_t>(avatar::kCommand) ||
         b == static_cast<std::uint8_t>(avatar::kRepeatChar);
}

inline constexpr std::size_t kAvatarCommandCapacity = 255;

// What the filter holds between bytes.
struct AvatarFilterState {
  BoundedText<kAvatarCommandCapacity> command;  // the command being collected
  // A pattern is being repeated. A pattern inside it is not repeated again but shown as
  // text: nested repeats would multiply the output without bound, and one left open at the
  // end of a pattern would complete in its next repetition and open again there, without end.
  bool repeating_pattern = false;
};
// Exchanges the filter's state with other, to run it over another screen.
void SwapAvatarFilterState(AvatarFilterState& other);

// No command being collected.
void ResetAvatarFilter();
