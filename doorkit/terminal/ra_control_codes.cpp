#include "doorkit/terminal/ra_control_codes.h"

// The control codes are not interpreted yet: their bytes go on as text.

std::optional<std::string> RaControlCode(std::uint8_t, bool) { return std::nullopt; }

std::size_t RaPassesOnCount(std::string_view text) { return text.size(); }

Text RaExpandPairsForCounting(const Text& line) { return line; }

void ResetRaControlCodes() {}
