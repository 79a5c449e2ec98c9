#include "doorkit/terminal/code_expansion.h"

#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/terminal/ra_control_codes.h"

std::string ExpandCode(std::uint8_t b) {
  const bool backtick_open = BacktickCodeOpen();
  if (auto text = RaControlCode(b, backtick_open)) return *std::move(text);
  if (backtick_open || b == kBacktick) return BacktickCode(b);
  return std::string(1, static_cast<char>(b));
}

std::size_t ExpandsToItselfCount(std::string_view text) {
  if (BacktickCodeOpen()) return 0;
  const std::size_t plain = RaPassesOnCount(text);
  const std::size_t backtick = text.substr(0, plain).find(static_cast<char>(kBacktick));
  return backtick == std::string_view::npos ? plain : backtick;
}
