// Code page 437: the PC's character set. Texts are kept as CP437 bytes; source files are
// UTF-8, so literals with PC glyphs are converted once, at compile time, with CP437("…").
// The glyph table is written out by hand: it is the PC's own, including the symbols that the
// video hardware shows for the control bytes 01h-1Fh and 7Fh.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// Unicode code point of every CP437 byte as the PC's screen shows it.
inline constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20-27
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78-7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The CP437 byte that shows a code point; plain ASCII maps to itself. Returns -1 when the
// code page has no such glyph.
constexpr int ByteOf(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  if (cp < 0x20) return static_cast<int>(cp);  // control bytes written as escapes stay bytes
  if (cp == 0x7F) return 0x7F;
  for (int b = 0x80; b < 256; ++b)
    if (kGlyphs[static_cast<std::size_t>(b)] == cp) return b;
  for (int b = 1; b < 0x20; ++b)
    if (kGlyphs[static_cast<std::size_t>(b)] == cp) return b;
  if (kGlyphs[0x7F] == cp) return 0x7F;
  return -1;
}

// Decodes one UTF-8 sequence at s[i], advancing i.
constexpr char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
  char32_t cp = b0 & (0x3F >> extra);
  while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

constexpr std::size_t EncodedLength(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++n) NextCodePoint(utf8, i);
  return n;
}

// A CP437 text made from a UTF-8 literal at compile time.
template <std::size_t N>
struct Literal {
  std::array<std::uint8_t, N> bytes{};
  constexpr std::size_t size() const { return N; }
  constexpr const std::uint8_t* data() const { return bytes.data(); }
  constexpr std::uint8_t operator[](std::size_t i) const { return bytes[i]; }
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes.data()), N}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
};

// Converts the UTF-8 text to CP437; a glyph outside the code page is a compile error.
template <std::size_t N>
consteval auto FromUtf8(std::string_view utf8) {
  Literal<N> out{};
  std::size_t i = 0;
  for (std::size_t k = 0; k < N; ++k) {
    const int b = ByteOf(NextCodePoint(utf8, i));
    if (b < 0) throw "glyph not in code page 437";
    out.bytes[k] = static_cast<std::uint8_t>(b);
  }
  return out;
}

// The UTF-8 form of one CP437 byte as the screen shows it (00h as a blank).
struct Utf8Glyph {
  char bytes[3];
  std::uint8_t length;
  std::string_view view() const { return {bytes, length}; }
};

inline constexpr std::array<Utf8Glyph, 256> kGlyphsUtf8 = [] {
  std::array<Utf8Glyph, 256> t{};
  for (std::size_t b = 0; b < 256; ++b) {
    const char32_t cp = kGlyphs[b];
    Utf8Glyph& g = t[b];
    if (cp < 0x80) {
      g = {{static_cast<char>(cp), 0, 0}, 1};
    } else if (cp < 0x800) {
      g = {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}, 2};
    } else {
      g = {{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))},
           3};
    }
  }
  return t;
}();

inline std::string_view GlyphUtf8View(std::uint8_t byte) { return kGlyphsUtf8[byte].view(); }
std::string GlyphUtf8(std::uint8_t byte);

// A whole CP437 text in UTF-8, every byte by its glyph.
std::string ToUtf8(std::string_view cp437_bytes);

// A UTF-8 text in CP437 at run time; glyphs outside the code page become "?".
std::string FromUtf8Runtime(std::string_view utf8);

}  // namespace cp437

// CP437("■ Error") is a cp437::Literal of the CP437 bytes of a UTF-8 literal.
#define CP437(text) (::cp437::FromUtf8<::cp437::EncodedLength(text)>(text))
