// The small text, number and date operations the whole kit shares. Every operation returns a
// new text and leaves its argument as it was. Dates travel as "MM-DD-YY" texts, as the BBS
// keeps them in the caller's record.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"

// ---- Numbers ---------------------------------------------------------------------------

// Decimal digits without leading zeros; 0 and every negative value give "0".
Text IntToText(std::int32_t value);
// The trimmed text as a signed decimal number; 0 for anything that is not wholly one.
std::int32_t TextToInt(const Text& text);

// ---- Texts -----------------------------------------------------------------------------

Text RepeatText(std::uint8_t ch, int count);
// Fill characters in front of (behind) the text until it is width long; a text already at
// least width long comes back unchanged.
Text PadLeft(const Text& text, int width, std::uint8_t fill);
Text PadLeftBlank(const Text& text, int width);
Text PadRight(const Text& text, int width, std::uint8_t fill);
Text PadRightBlank(const Text& text, int width);
// The last character; 00h for an empty text.
std::uint8_t LastChar(const Text& text);

// Blank characters are 00h, 09h, 20h and FFh.
bool IsBlank(std::uint8_t ch);
Text TrimLeft(const Text& text);
Text TrimRight(const Text& text);
Text Trim(const Text& text);

// The trimmed directory with a final "\", except for an empty text or a drive alone ("C:").
Text WithBackslash(const Text& dir);

// Upper case in code page 437: a-z and the accented letters that have an upper-case form in
// the code page (ü é ä å ç æ ö ñ).
std::uint8_t UpCase437(std::uint8_t ch);
Text UpperText437(const Text& text);

// ---- Hexadecimal -----------------------------------------------------------------------

// Two upper-case digits, high nibble first.
Text HexByte(std::uint8_t value);
// The hexadecimal digits of the text in either case, other characters skipped; only the
// last two digits count.
std::uint8_t HexValue(const Text& text);

// ---- Date and time ---------------------------------------------------------------------

// Today's date as "MM-DD-YY".
Text TodayText();
// The time of day as "HH:MM", with ":SS" and ".hh" when asked.
Text NowText(bool with_seconds, bool with_hundredths);
// The caller's age in whole years on today's date for a "MM-DD-YY" birth date, born within
// the last hundred years; 0 when the date is no date or lies later this year.
std::uint8_t AgeFromDate(const Text& date);

// Bit 0 first: "X" for a set bit, "-" for a clear one; always 8 characters.
Text FlagText(std::uint8_t flags);

// ---- Screen and files ------------------------------------------------------------------

// Writes the text straight into video memory at column col, row row (0-based) in TextAttr,
// cut so that it ends at the screen's right edge; the cursor stays where it is. A row outside
// the screen ends the program with run-time error 255.
void PutText(int col, int row, const Text& text);

// True when a directory entry of that name (any attributes) is in the current directory or
// in the directory named by the environment variable.
bool FindHereOrEnvDir(const Text& file_name, const Text& env_var);
