#include "platform/visible_text.h"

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
