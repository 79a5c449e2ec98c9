/*
 * Turns numbers, dates and flag bytes into code page 437 texts and back, and uses such texts to
 * fill video memory and to look for files. The formatters build on the padding helpers, the
 * parsers on Trim and TextToInt. Bad input raises no error: it comes back as 0, is skipped or is
 * cut, so a caller that must tell "0" from nonsense has to check the text itself. No state is kept
 * between calls; the clock, the screen and the directory are consulted at the moment of the call.
 */
#include "doorkit/text/text_helpers.h"

#include <cstddef>
#include <string>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace {

// A digit's position is its value, which serves HexByte for writing and HexValue for reading. Only
// upper case is listed, so HexValue converts its text first.
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Pads but does not cut: 7 gives "07", while 100 would stay "100", so a year has to be reduced to
// two digits before it comes here.
Text TwoDigits(int value) { return PadLeft(IntToText(value), 2, '0'); }

bool IsDigit(std::uint8_t ch) { return ch >= '0' && ch <= '9'; }

// A number of a "MM-DD-YY" date: the characters at 0-based position pos and the next one.
std::uint8_t DatePart(const Text& date, std::size_t pos) {
  // A short date gives an empty part and so 0. A signed part such as "-5" wraps to 251 in the
  // cast, which the range checks in AgeFromDate turn away.
  return static_cast<std::uint8_t>(TextToInt(date.Sub(pos, 2)));
}

}  // namespace

// ---- Numbers ---------------------------------------------------------------------------

Text IntToText(std::int32_t value) {
  if (value <= 0) return "0";
  return Text(std::to_string(value));
}

std::int32_t TextToInt(const Text& text) {
  const Text t = Trim(text);
  std::size_t i = 0;
  bool negative = false;
  // At most one sign is taken; a second one fails the digit test below. A sign with nothing behind
  // it is caught by the next line.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i == t.size()) return 0;
  std::int64_t value = 0;
  for (; i < t.size(); ++i) {
    if (!IsDigit(t[i])) return 0;
    value = value * 10 + (t[i] - '0');
    // 2147483648 itself must pass here, because with a minus sign it is the smallest 32-bit value;
    // the check after the loop refuses it when positive. Testing after every digit also keeps a
    // long row of digits from overflowing the 64-bit value.
    if (value > 2'147'483'648LL) return 0;  // out of range is no number either
  }
  if (negative) value = -value;
  if (value > 2'147'483'647LL) return 0;
  return static_cast<std::int32_t>(value);
}

// ---- Texts -----------------------------------------------------------------------------

Text RepeatText(std::uint8_t ch, int count) {
  Text out;
  // A negative count gives an empty text, and a huge one stops at the capacity instead of looping
  // on.
  for (int i = 0; i < count && out.size() < Text::kCapacity; ++i) out.push_back(ch);
  return out;
}

Text PadLeft(const Text& text, int width, std::uint8_t fill) {
  const int missing = width - static_cast<int>(text.size());
  if (missing <= 0) return text;
  // The fill comes first in the join, so when the width exceeds 255 it is the text's own end that
  // is lost.
  return RepeatText(fill, missing) + text.view();
}

Text PadLeftBlank(const Text& text, int width) { return PadLeft(text, width, ' '); }

Text PadRight(const Text& text, int width, std::uint8_t fill) {
  const int missing = width - static_cast<int>(text.size());
  if (missing <= 0) return text;
  return text + RepeatText(fill, missing).view();
}

Text PadRightBlank(const Text& text, int width) { return PadRight(text, width, ' '); }

std::uint8_t LastChar(const Text& text) { return text.empty() ? 0 : text[text.size() - 1]; }

bool IsBlank(std::uint8_t ch) { return ch == 0x00 || ch == 0x09 || ch == 0x20 || ch == 0xFF; }

Text TrimLeft(const Text& text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.Sub(start);
}

Text TrimRight(const Text& text) {
  // The loop must test for empty first: LastChar gives 00h for an empty text, which counts as
  // blank, and pop_back on an empty text changes nothing, so the loop would not end.
  Text out = text;
  while (!out.empty() && IsBlank(LastChar(out))) out.pop_back();
  return out;
}

Text Trim(const Text& text) { return TrimLeft(TrimRight(text)); }

Text WithBackslash(const Text& dir) {
  Text out = Trim(dir);
  // An empty directory stays empty, so a file name joined to it is still looked for in the current
  // directory and not in the root.
  if (!out.empty() && LastChar(out) != ':' && LastChar(out) != '\\') out += '\\';
  return out;
}

std::uint8_t UpCase437(std::uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<std::uint8_t>(ch - 'a' + 'A');
  // The accented letters have no fixed distance between their two cases in this code page, so each
  // pair is listed.
  switch (ch) {
    case 0x81: return 0x9A;  // ü Ü
    case 0x82: return 0x90;  // é É
    case 0x84: return 0x8E;  // ä Ä
    case 0x86: return 0x8F;  // å Å
    case 0x87: return 0x80;  // ç Ç
    case 0x91: return 0x92;  // æ Æ
    case 0x94: return 0x99;  // ö Ö
    case 0xA4: return 0xA5;  // ñ Ñ
    default: return ch;
  }
}

Text UpperText437(const Text& text) {
  Text out = text;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = UpCase437(out[i]);
  return out;
}

// ---- Hexadecimal -----------------------------------------------------------------------

Text HexByte(std::uint8_t value) {
  Text out;
  out += kHexDigits[value >> 4];
  out += kHexDigits[value & 0x0F];
  return out;
}

std::uint8_t HexValue(const Text& text) {
  std::uint8_t value = 0;
  for (const std::uint8_t ch : UpperText437(text)) {
    const std::size_t digit = kHexDigits.find(static_cast<char>(ch));
    if (digit == std::string_view::npos) continue;
    // The cast to 8 bits drops the older digits: "1A2" goes through 01h and 1Ah to 1A2h, which
    // leaves A2h.
    value = static_cast<std::uint8_t>(value * 16 + digit);
  }
  return value;
}

// ---- Date and time ---------------------------------------------------------------------

Text TodayText() {
  const DosDate today = GetDate();
  return TwoDigits(today.month) + "-" + TwoDigits(today.day).view() + "-" +
         TwoDigits(today.year % 100).view();
}

Text NowText(bool with_seconds, bool with_hundredths) {
  const DosTime now = GetTime();
  Text out = TwoDigits(now.hour) + ":" + TwoDigits(now.minute).view();
  if (with_seconds) out = out + ":" + TwoDigits(now.second).view();
  if (with_hundredths) out = out + "." + TwoDigits(now.hundredths).view();
  return out;
}

std::uint8_t AgeFromDate(const Text& date) {
  const std::uint8_t day = DatePart(date, 3);
  const std::uint8_t month = DatePart(date, 0);
  const std::uint8_t year = DatePart(date, 6);
  // Parts that could not be read arrive as 0 and are refused here for month and day; an unreadable
  // year counts as 00.
  if (year > 99 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  const DosDate today = GetDate();
  const int this_year = today.year % 100;
  // The date has no century: a two-digit year after this year's is of the century before,
  // so that callers born before 2000 keep their age after it.
  const int years = this_year >= year ? this_year - year : this_year + 100 - year;
  // Until this year's birthday one year is taken off. On 06-15-24 a birth date of 06-16-80 gives
  // 24 + 100 - 80 = 44, less one, so 43.
  const bool birthday_reached = today.month > month || (today.month == month && today.day >= day);
  const int age = birthday_reached ? years : years - 1;
  // A date later in the current year comes out as -1, which must not reach the cast, where it
  // would become 255.
  return static_cast<std::uint8_t>(age < 0 ? 0 : age);
}

Text FlagText(std::uint8_t flags) {
  Text out;
  // The loop ends after the highest set bit, and the padding supplies the clear bits above it: 05h
  // gives "X-X", then "X-X-----".
  for (std::uint8_t rest = flags; rest != 0; rest >>= 1) out += (rest & 1) ? 'X' : '-';
  return PadRight(out, 8, '-');
}

// ---- Screen and files ------------------------------------------------------------------

void PutText(int col, int row, const Text& text) {
  // A bad row is fatal, whereas a column outside the screen only writes nothing. Both are checked
  // before the cell address is formed, so no write lands outside video memory.
  if (row < 0 || row >= kScreenRows) RunError(kErrUserBreak);
  if (col < 0 || col >= kScreenColumns) return;
  std::size_t count = text.size();
  const auto room = static_cast<std::size_t>(kScreenColumns - col);
  if (count > room) count = room;
  // Each cell is two bytes, the character and then its attribute. With 80 columns, column 5 of row
  // 2 starts at byte 2 * 160 + 10 = 330.
  std::uint8_t* cell = VideoMemory() + row * kScreenColumns * 2 + col * 2;
  for (std::size_t i = 0; i < count; ++i) {
    *cell++ = text[i];
    *cell++ = TextAttr;
  }
}

bool FindHereOrEnvDir(const Text& file_name, const Text& env_var) {
  SearchRec rec;
  if (FindFirst(file_name.view(), kAttrAnyFile, rec) == kDosOk) return true;
  // When the variable yields an empty text the path is the bare file name, and this search repeats
  // the first one.
  const Text path = WithBackslash(Text(GetEnv(env_var.view()))) + file_name.view();
  return FindFirst(path.view(), kAttrAnyFile, rec) == kDosOk;
}
