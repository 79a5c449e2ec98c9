/*
 * Scans the text once from front to back and builds a new string in which whatever would act is
 * spelled out. The UTF-8 form steps by whole sequences, with SequenceAt judging those that start
 * above ASCII, while the code page 437 form steps by single bytes. Neither keeps state between
 * calls, and empty text gives an empty string.
 */
#include "platform/visible_text.h"

#include <cstddef>
#include <cstdint>

namespace {

void AppendHex(std::string& out, unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// The length of the well-formed UTF-8 sequence at text[i] (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), 0 when there is none; its code point in cp.
std::size_t SequenceAt(std::string_view text, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t least = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone does not rule out every bad form: E0 80 80 decodes to 0, below the least
  // of 800h, and ED A0 80 decodes to the surrogate D800h.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// In UTF-8 the C1 controls arrive as two bytes, so U+009B is C2 9B and VisibleText writes
// \xC2\x9B.
bool ActsOnTerminal(char32_t cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F); }

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t cp = byte;
    const std::size_t length = byte < 0x80 ? 1 : SequenceAt(text, i, cp);
    if (length == 0) {
      AppendHex(out, byte);
      // Only one byte is passed over, so good text after a broken lead byte survives: E2 41
      // becomes \xE2A.
      ++i;
    } else if (ActsOnTerminal(cp)) {
      for (std::size_t k = 0; k < length; ++k) AppendHex(out, static_cast<unsigned char>(text[i + k]));
      i += length;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

std::string VisibleControlBytes(std::string_view text) {
  std::string visible;
  visible.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsControlByte(byte)) {
      visible += c;
      continue;
    }
    // Caret notation: the byte's letter, 40h above it; DEL is "^?".
    visible += '^';
    visible += byte == 0x7F ? '?' : static_cast<char>(byte + 0x40);
  }
  return visible;
}
