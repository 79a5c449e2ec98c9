#include "doorkit/terminal/backtick_codes.h"

#include <cstdint>
#include <string_view>

#include "doorkit/door.h"
#include "doorkit/text/text_helpers.h"
#include "doorkit/terminal/open_codes.h"
#include "doorkit/terminal/remote_terminal.h"
#include "doorkit/terminal/terminal_output.h"
#include "platform/bounded_text.h"
#include "platform/screen.h"

namespace {

// The code being collected, as written; bytes beyond the tenth are dropped.
BoundedText<10> g_code;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

bool IsCommandLetter(std::uint8_t u) {
  return (u >= 'A' && u <= 'D') || (u >= 'F' && u <= 'H') || u == 'L' || u == 'X' || u == 'Y';
}

// What may follow the letter.
bool IsArgumentChar(std::uint8_t c) {
  return c == '+' || c == ',' || c == '-' || IsDigit(c) || c == ':';
}

bool MayBelongToCode(std::uint8_t u) {
  return IsArgumentChar(u) || IsCommandLetter(u) || u == kBacktick;
}

struct Number {
  std::int32_t value = 0;
  bool relative = false;
};

Number ReadNumber(std::string_view text) {
  const Text trimmed = Trim(Text(text));
  return {TextToInt(trimmed), !trimmed.empty() && (trimmed[0] == '+' || trimmed[0] == '-')};
}

// A position from a number: counted from the current one when relative, and never below 1;
// the cursor operations take its low byte and limit that to the screen.
int Position(Number n, int current) {
  std::int64_t p = n.relative ? std::int64_t{current} + n.value : n.value;
  if (p < 1) p = 1;
  return static_cast<int>(p & 0xFF);
}

int LowByte(std::int32_t v) { return static_cast<int>(static_cast<std::uint32_t>(v) & 0xFF); }

// Performs a complete code; false when its arguments make it no code (then it shows as
// text).
bool Perform(std::uint8_t letter, std::string_view args) {
  const std::size_t comma = args.find(',');
  switch (letter) {
    case 'A':
      if (CallerHasSequences()) {
        TextAttr = static_cast<std::uint8_t>(LowByte(ReadNumber(args).value));
        SyncRemoteAttr();
      }
      return true;
    case 'B': DoorTextBackground(LowByte(ReadNumber(args).value)); return true;
    case 'F': DoorTextColor(LowByte(ReadNumber(args).value)); return true;
    case 'H': DoorHighVideo(); return true;
    case 'L': DoorLowVideo(); return true;
    case 'C': return true;  // centring happens at the start of a piece, not here
    case 'X': DoorGotoXY(Position(ReadNumber(args), LocalWhereX()), LocalWhereY()); return true;
    case 'Y': DoorGotoXY(LocalWhereX(), Position(ReadNumber(args), LocalWhereY())); return true;
    case 'G': {
      if (comma == std::string_view::npos) return false;
      const int x = Position(ReadNumber(args.substr(0, comma)), LocalWhereX());
      const int y = Position(ReadNumber(args.substr(comma + 1)), LocalWhereY());
      DoorGotoXY(x, y);
      return true;
    }
    case 'D': {
      if (comma == std::string_view::npos) return false;
      const int ch = LowByte(ReadNumber(args.substr(0, comma)).value);
      const int count = LowByte(ReadNumber(args.substr(comma + 1)).value);
      DoorRepeatChar(static_cast<char>(ch), static_cast<std::uint8_t>(count));
      return true;
    }
    default: return true;
  }
}

// After every change of the code: the output path tests the bit, not the code.
void NoteCode() { NoteCodeOpen(kBacktickCodeOpen, !g_code.empty()); }

std::string TakeCodeAsText() {
  std::string text(g_code.view());
  g_code.clear();
  NoteCode();
  return text;
}

}  // namespace

bool BacktickCodeOpen() { return !g_code.empty(); }

std::string BacktickCode(std::uint8_t b) {
  const std::uint8_t u = UpCase437(b);
  if (!MayBelongToCode(u)) {
    std::string text = TakeCodeAsText();
    text += static_cast<char>(b);
    return text;
  }
  g_code.push_back(b);
  NoteCode();
  if (g_code.size() == 2 && !IsCommandLetter(u)) {
    // Two backticks stand for one; a backtick before anything else is plain text.
    if (u == kBacktick) {
      g_code.clear();
      NoteCode();
      return std::string(1, static_cast<char>(kBacktick));
    }
    return TakeCodeAsText();
  }
  if (g_code.size() > 2 && !IsArgumentChar(g_code[g_code.size() - 1])) return TakeCodeAsText();
  if (b != ':') return {};

  // Complete. The code is closed before it is performed: what it writes goes through the
  // output path again and must not land in this code.
  std::string written = TakeCodeAsText();
  if (written.back() != ':') written += ':';  // the colon did not fit
  const std::uint8_t letter = UpCase437(static_cast<std::uint8_t>(written[1]));
  const std::string_view args = std::string_view(written).substr(2, written.size() - 3);
  if (!Perform(letter, args)) return written;
  return {};
}

bool IsCodeBodyChar(std::uint8_t upper) {
  return upper == '+' || upper == ',' || upper == '-' || IsDigit(upper) || IsCommandLetter(upper);
}

void ResetBacktickCodes() {
  g_code.clear();
  NoteCode();
}
