// Dates as the caller asked to see them: the format from the caller's record, month names
// from the language texts.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"

// A "MM-DD-YY" date in format 1 "DD-MM-YY ", 2 "MM-DD-YY ", 3 "YY-MM-DD " or 4 "DD-Mmm-YY"
// (month name from the language texts); format 0 is the caller's DateFormat, and any format
// that is then 0 or above 4 counts as 4. A date that is no date gives "Invalid  ".
Text FormatDate(const Text& date, std::uint8_t format);
