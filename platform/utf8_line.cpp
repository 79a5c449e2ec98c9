#include "platform/utf8_line.h"

#include <array>

#include "platform/cp437.h"

namespace {

// AVATAR/0+ (FSC-0025 and its 0+ additions).
constexpr std::uint8_t kAvatarLead = 0x16;         // ^V command
constexpr std::uint8_t kAvatarRepeatChar = 0x19;   // ^Y ch count
constexpr std::uint8_t kAvatarRepeatPattern = 0x19;  // ^V ^Y len pattern... count
constexpr std::size_t kUnknownCommand = 0xFF;

// Argument bytes after ^V and the command byte.
constexpr std::size_t ArgumentsOf(std::uint8_t command) {
  switch (command) {
    case 0x01: return 1;  // set attribute
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x09: case 0x0E:
      return 0;           // blink, moves, clear to end of line, insert mode, delete char
    case 0x08: return 2;  // row, column
    case 0x0A: case 0x0B: return 5;  // scroll an area
    case 0x0C: return 3;  // clear an area
    case 0x0D: return 4;  // fill an area
    default: return kUnknownCommand;
  }
}

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The UTF-8 of the glyphs 80h-FFh, made once.
struct HighGlyph {
  char bytes[3];
  std::uint8_t length;
};
const std::array<HighGlyph, 128>& HighGlyphs() {
  static const auto table = [] {
    std::array<HighGlyph, 128> t{};
    for (std::size_t b = 0x80; b < 0x100; ++b) {
      std::string utf8;
      AppendUtf8(cp437::kGlyphs[b], utf8);
      HighGlyph& glyph = t[b - 0x80];
      glyph.length = static_cast<std::uint8_t>(utf8.copy(glyph.bytes, sizeof glyph.bytes));
    }
    return t;
  }();
  return table;
}

// The CP437 byte 80h-FFh of a code point, or -1.
int HighByteOf(char32_t cp) {
  static const auto table = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 128> t{};
    for (int b = 0x80; b < 0x100; ++b)
      t[static_cast<std::size_t>(b - 0x80)] = {cp437::kGlyphs[static_cast<std::size_t>(b)], static_cast<std::uint8_t>(b)};
    return t;
  }();
  for (const auto& [glyph, byte] : table)
    if (glyph == cp) return byte;
  return -1;
}

}  // namespace

void Utf8Line::Encode(std::string_view bytes, std::string& out) {
  const auto stays = [this](std::uint8_t b) {
    return b < 0x80 && !(avatar_ && (b == kAvatarLead || b == kAvatarRepeatChar));
  };
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (out_state_ == Out::kText) {  // text: runs that stay as they are, glyphs from the table
      const std::size_t from = i;
      while (i < bytes.size() && stays(static_cast<std::uint8_t>(bytes[i]))) ++i;
      out.append(bytes.data() + from, i - from);
      if (i == bytes.size()) return;
      if (const auto b = static_cast<std::uint8_t>(bytes[i]); b >= 0x80) {
        const HighGlyph& glyph = HighGlyphs()[b - 0x80];
        out.append(glyph.bytes, glyph.length);
        ++i;
        continue;
      }
    }
    Encode(static_cast<std::uint8_t>(bytes[i++]), out);
  }
}

void Utf8Line::Encode(std::uint8_t byte, std::string& out) {
  switch (out_state_) {
    case Out::kText:
      if (avatar_ && byte == kAvatarLead) {
        out_state_ = Out::kAvatarCommand;
      } else if (avatar_ && byte == kAvatarRepeatChar) {
        out_state_ = Out::kArguments;
        arguments_left_ = 2;
      } else if (byte >= 0x80) {
        AppendUtf8(cp437::kGlyphs[byte], out);
        return;
      }
      break;
    case Out::kAvatarCommand:
      if (byte == kAvatarRepeatPattern) {
        out_state_ = Out::kPatternLength;
      } else {
        arguments_left_ = ArgumentsOf(byte);
        out_state_ = arguments_left_ == 0 || arguments_left_ == kUnknownCommand ? Out::kText : Out::kArguments;
      }
      break;
    case Out::kPatternLength:
      arguments_left_ = std::size_t{byte} + 1;  // the pattern, then the count
      out_state_ = Out::kArguments;
      break;
    case Out::kArguments:
      if (--arguments_left_ == 0) out_state_ = Out::kText;
      break;
  }
  out.push_back(static_cast<char>(byte));
}

void Utf8Line::Decode(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (continuations_left_ > 0 && (b & 0xC0) == 0x80) {
      code_point_ = (code_point_ << 6) | (b & 0x3F);
      if (--continuations_left_ > 0) continue;
      const bool valid = code_point_ >= smallest_ && code_point_ <= 0x10FFFF &&
                         !(code_point_ >= 0xD800 && code_point_ <= 0xDFFF);
      if (const int cp437_byte = valid ? HighByteOf(code_point_) : -1; cp437_byte >= 0)
        out.push_back(static_cast<char>(cp437_byte));
      continue;
    }
    continuations_left_ = 0;  // a sequence cut short by this byte is dropped
    if (b < 0x80) {
      out.push_back(c);
    } else if (b >= 0xC2 && b <= 0xDF) {
      continuations_left_ = 1;
      code_point_ = b & 0x1F;
      smallest_ = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      continuations_left_ = 2;
      code_point_ = b & 0x0F;
      smallest_ = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      continuations_left_ = 3;
      code_point_ = b & 0x07;
      smallest_ = 0x10000;
    }
    // Anything else (a stray continuation byte, C0, C1, F5-FF) is no character.
  }
}
