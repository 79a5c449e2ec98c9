// The few text helpers the door's flow needs, in the kit's forms: blanks trimmed before a
// backslash is added, the code page 437 upper-case rule, and whole numbers as digits with
// 0 for everything below 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bounded_text.h"

namespace door_text {

inline bool IsBlank(std::uint8_t ch) { return ch == 0x00 || ch == 0x09 || ch == 0x20 || ch == 0xFF; }

inline Text Trim(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(static_cast<std::uint8_t>(text[end - 1]))) --end;
  std::size_t start = 0;
  while (start < end && IsBlank(static_cast<std::uint8_t>(text[start]))) ++start;
  return Text(text.substr(start, end - start));
}

inline Text WithBackslash(std::string_view dir) {
  Text out = Trim(dir);
  if (!out.empty() && out[out.size() - 1] != ':' && out[out.size() - 1] != '\\') out += '\\';
  return out;
}

inline std::uint8_t UpCase437(std::uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<std::uint8_t>(ch - 'a' + 'A');
  switch (ch) {
    case 0x81: return 0x9A;  // ü
    case 0x82: return 0x90;  // é
    case 0x84: return 0x8E;  // ä
    case 0x86: return 0x8F;  // å
    case 0x87: return 0x80;  // ç
    case 0x91: return 0x92;  // æ
    case 0x94: return 0x99;  // ö
    case 0xA4: return 0xA5;  // ñ
    default: return ch;
  }
}

inline Text IntToText(std::int32_t value) {
  if (value <= 0) return Text("0");
  char digits[10];
  int n = 0;
  for (std::uint32_t v = static_cast<std::uint32_t>(value); v != 0; v /= 10)
    digits[n++] = static_cast<char>('0' + v % 10);
  Text out;
  while (n > 0) out += digits[--n];
  return out;
}

}  // namespace door_text
