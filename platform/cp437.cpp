/*
 * Converts text between CP437 bytes and UTF-8 at run time, using the header's glyph table in both
 * directions.
 */
#include "platform/cp437.h"

namespace cp437 {

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Three bytes suffice, since every kGlyphs entry is below 10000h: 2591h becomes E2 96 91.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string GlyphUtf8(std::uint8_t byte) { return std::string(GlyphUtf8View(byte)); }

std::string ToUtf8(std::string_view cp437_bytes) {
  std::string out;
  out.reserve(cp437_bytes.size() * 2);
  // Control bytes become glyphs too: 0Ah gives U+25D9, not a line break.
  for (char c : cp437_bytes) AppendUtf8(out, kGlyphs[static_cast<unsigned char>(c)]);
  return out;
}

std::string FromUtf8Runtime(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    // NextCodePoint advances i, so the loop header has no increment.
    const int b = ByteOf(NextCodePoint(utf8, i));
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

}  // namespace cp437
