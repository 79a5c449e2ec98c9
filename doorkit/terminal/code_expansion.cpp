/*
 * Offers each byte to two code collectors in turn; a byte neither takes passes through unchanged.
 */
#include "doorkit/terminal/code_expansion.h"

#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/terminal/ra_control_codes.h"

std::string ExpandCode(std::uint8_t b) {
  const bool backtick_open = BacktickCodeOpen();
  // The optional is tested, not its text: an empty string still means the byte was taken.
  if (auto text = RaControlCode(b, backtick_open)) return *std::move(text);
  if (backtick_open || b == kBacktick) return BacktickCode(b);
  return std::string(1, static_cast<char>(b));
}

bool CodeExpansionOpen() { return BacktickCodeOpen() || RaCodePending(); }
