#include "platform/utf8_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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

// What each byte of text becomes, as one four-byte entry: its UTF-8 bytes and their count.
// A byte that begins an AVATAR command has no entry (count 0) in the table for AVATAR callers.
struct Glyph {
  char bytes[3];
  std::uint8_t length;
};
static_assert(sizeof(Glyph) == 4);
using GlyphTable = std::array<Glyph, 256>;

GlyphTable MakeGlyphTable(bool avatar) {
  GlyphTable t{};
  for (std::size_t b = 0; b < 256; ++b) {
    Glyph& glyph = t[b];
    if (avatar && (b == kAvatarLead || b == kAvatarRepeatChar)) continue;
    if (b < 0x80) {
      glyph = {{static_cast<char>(b), 0, 0}, 1};
      continue;
    }
    std::string utf8;
    AppendUtf8(cp437::kGlyphs[b], utf8);
    glyph.length = static_cast<std::uint8_t>(utf8.copy(glyph.bytes, sizeof glyph.bytes));
  }
  return t;
}

const GlyphTable& GlyphsFor(bool avatar) {
  static const GlyphTable plain = MakeGlyphTable(false);
  static const GlyphTable with_avatar = MakeGlyphTable(true);
  return avatar ? with_avatar : plain;
}

// The high bit of each of eight bytes that does not go out as it is: 80h and above, and for
// an AVATAR caller those below 20h too (where the command bytes are).
template <bool kAvatar>
std::uint64_t NotAsTheyAre(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  std::uint64_t marks = word & kHighs;
  // Below 20h: the subtraction borrows into the high bit (a byte after one at 80h or above
  // may be marked falsely; the table then copies it as it is).
  if (kAvatar) marks |= (word - kOnes * 0x20) & ~word & kHighs;
  return marks;
}

// Text bytes from the start of bytes into out until one begins an AVATAR command (only a
// caller with AVATAR commands has such bytes): eight bytes are looked at in one step, those
// before the first that does not stay as it is copied whole, the others each as its table
// entry (four bytes stored, its length kept). Gives how many bytes were taken and advances
// out.
template <bool kAvatar>
std::size_t EncodeText(const std::uint8_t* bytes, std::size_t count, char*& out) {
  const GlyphTable& glyphs = GlyphsFor(kAvatar);
  char* to = out;
  std::size_t i = 0;
  const auto put = [&](std::uint8_t byte) {
    const Glyph& glyph = glyphs[byte];
    if (kAvatar && glyph.length == 0) return false;
    std::memcpy(to, &glyph, sizeof glyph);
    to += glyph.length;
    return true;
  };
  while (i + 8 <= count) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    std::memcpy(to, &word, sizeof word);  // the bytes that stay, and some beyond them
    const std::uint64_t marks = NotAsTheyAre<kAvatar>(word);
    if (marks == 0) {
      to += 8;
      i += 8;
      continue;
    }
    // The bytes before the first mark are in place; the rest of the eight by the table.
    to += static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    for (std::size_t k = static_cast<std::size_t>(std::countr_zero(marks)) / 8; k < 8; ++k) {
      if (!put(bytes[i + k])) {
        out = to;
        return i + k;
      }
    }
    i += 8;
  }
  for (; i < count && put(bytes[i]); ++i) {
  }
  out = to;
  return i;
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

std::size_t Utf8Line::Encode(const std::uint8_t* bytes, std::size_t count, char* out) {
  char* const start = out;
  std::size_t i = 0;
  while (i < count) {
    if (out_state_ == Out::kText) {
      i += avatar_ ? EncodeText<true>(bytes + i, count - i, out) : EncodeText<false>(bytes + i, count - i, out);
      if (i == count) break;
    }
    // A command's bytes, one at a time through the state machine.
    scratch_.clear();
    Encode(bytes[i++], scratch_);
    out = std::copy(scratch_.begin(), scratch_.end(), out);
  }
  return static_cast<std::size_t>(out - start);
}

void Utf8Line::Encode(std::string_view bytes, std::string& out) {
  const std::size_t before = out.size();
  out.resize(before + MostBytesFor(bytes.size()));
  const std::size_t written =
      Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out.data() + before);
  out.resize(before + written);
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
