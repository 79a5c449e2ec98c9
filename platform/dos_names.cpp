#include "platform/dos_names.h"

#include <cstdint>

#include "platform/cp437.h"

namespace {

// The next code point of a UTF-8 text, or -1 for a byte that does not begin a well-formed
// sequence (then only that byte is taken). Overlong forms and surrogates are not UTF-8.
long NextUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  const int extra = (b0 >= 0xC2 && b0 <= 0xDF) ? 1 : (b0 >= 0xE0 && b0 <= 0xEF) ? 2 : (b0 >= 0xF0 && b0 <= 0xF4) ? 3 : 0;
  if (extra == 0 || s.size() - i <= static_cast<std::size_t>(extra)) {
    ++i;
    return -1;
  }
  long cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  constexpr long kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace

std::string HostNameOf(std::string_view dos_name) {
  dos_name = dos_name.substr(0, dos_name.find('\0'));
  std::string out;
  out.reserve(dos_name.size());
  for (char c : dos_name) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b >= 0x20 && b < 0x7F)
      out += c;
    else
      out += cp437::GlyphUtf8(b);
  }
  return out;
}

std::string DosNameOf(std::string_view host_name) {
  std::string out;
  out.reserve(host_name.size());
  for (std::size_t i = 0; i < host_name.size();) {
    const long cp = NextUtf8(host_name, i);
    const int b = cp < 0 ? -1 : cp437::ByteOf(static_cast<char32_t>(cp));
    out += static_cast<char>(b <= 0 ? '?' : b);
  }
  return out;
}
