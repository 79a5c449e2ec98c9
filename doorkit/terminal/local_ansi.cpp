#include "doorkit/terminal/local_ansi.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "doorkit/session/session.h"
#include "doorkit/terminal/local_console.h"
#include "doorkit/terminal/remote_terminal.h"
#include "doorkit/terminal/screen_areas.h"
#include "platform/control_scan.h"
#include "platform/screen.h"

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr int kMaxParameters = kLocalAnsiMaxParameters;
constexpr int kMaxCount = 255;       // the count is a byte; it stops there

LocalAnsiState g_ansi;

// Parameter 1 as a move count: 1 when none was given (an explicit 0 moves nothing).
int MoveCount() { return g_ansi.count == 0 ? 1 : g_ansi.parameters[1]; }

std::uint8_t ApplySgr(std::uint8_t attr, int p) {
  switch (p) {
    case 0: return 0x07;
    case 1: return static_cast<std::uint8_t>(attr | 0x08);
    case 2:
    case 22: return static_cast<std::uint8_t>(attr & ~0x08);
    case 4: return static_cast<std::uint8_t>((attr & 0x70) | 0x01);  // underline: blue
    case 5: return static_cast<std::uint8_t>(attr | 0x80);
    case 7: return 0x70;
    case 8: return 0x00;
    case 24: return static_cast<std::uint8_t>((attr & 0x70) | 0x07);
    case 25:  // back to the colour before this sequence, without blink
      return static_cast<std::uint8_t>((attr & 0x70) | (Session().RemoteAttr & 0x0F));
    case 27: return 0x07;
    default: break;
  }
  if (p >= 30 && p <= 37) return static_cast<std::uint8_t>((attr & 0xF8) | ColourOrder[p - 30]);
  if (p >= 40 && p <= 47)
    return static_cast<std::uint8_t>((attr & 0x8F) | ColourOrder[p - 40] << 4);
  return attr;
}

// A digit of the current parameter; false when the value would pass 255.
bool TakeDigit(int digit) {
  if (g_ansi.count == 0) g_ansi.count = 1;
  if (g_ansi.count > kMaxParameters) return true;
  if (g_ansi.count > g_ansi.highest_set) g_ansi.highest_set = g_ansi.count;
  std::uint8_t& p = g_ansi.parameters[static_cast<std::size_t>(g_ansi.count)];
  if (p < 25 || (p == 25 && digit <= 5)) {
    p = static_cast<std::uint8_t>(p * 10 + digit);
    return true;
  }
  return false;
}

void FinalByte(std::uint8_t b) {
  // Only some finals need the cursor: it is read where they are.
  const auto x = [] { return LocalWhereX(); };
  const auto y = [] { return LocalWhereY(); };
  switch (b) {
    case 'H':  // CUP: ECMA-48 8.3.21
    case 'f': {  // HVP: 8.3.63
      const int row = g_ansi.parameters[1] == 0 ? 1 : g_ansi.parameters[1];
      const int col = g_ansi.parameters[2] == 0 ? 1 : g_ansi.parameters[2];
      LocalGotoXY(col, row);
      break;
    }
    case 'A': {  // CUU: 8.3.22
      const int n = MoveCount();
      if (n < y()) LocalGotoXY(x(), y() - n);
      break;
    }
    case 'B':  // CUD: 8.3.19
      LocalGotoXY(x(), y() + MoveCount());
      break;
    case 'C':  // CUF: 8.3.20
      LocalGotoXY(x() + MoveCount(), y());
      break;
    case 'D': {  // CUB: 8.3.18
      const int n = MoveCount();
      if (n < x()) LocalGotoXY(x() - n, y());
      break;
    }
    case 'J':  // ED: 8.3.39, only "erase all"
      if (g_ansi.parameters[1] == 2) LocalClrScr();
      break;
    case 'K':  // EL: 8.3.41
      LocalClrEol();
      break;
    case 'L':  // IL: 8.3.67
      for (int i = MoveCount(); i > 0; --i) LocalInsLine();
      break;
    case 'M':  // DL: 8.3.32
      for (int i = MoveCount(); i > 0; --i) LocalDelLine();
      break;
    case 'm': {  // SGR: 8.3.117
      if (g_ansi.count == 0) g_ansi.count = 1;
      const int last = g_ansi.count < kMaxParameters ? g_ansi.count : kMaxParameters;
      for (int i = 1; i <= last; ++i)
        TextAttr = ApplySgr(TextAttr, g_ansi.parameters[static_cast<std::size_t>(i)]);
      Session().RemoteAttr = TextAttr;
      break;
    }
    case 's':  // save cursor (SCO)
      g_ansi.saved_col = x();
      g_ansi.saved_row = y();
      break;
    case 'u':  // restore cursor (SCO)
      LocalGotoXY(g_ansi.saved_col, g_ansi.saved_row);
      break;
    default:
      break;  // n, R, P, h, l and everything else: nothing to draw
  }
}

inline void InterpretByte(std::uint8_t b) {
  if (b == kEsc) {
    g_ansi.in_sequence = true;
    return;
  }
  if (!g_ansi.in_sequence) {
    const bool moves_only = (b >= 0x07 && b <= 0x0A) || b == 0x0D;
    if (AvatarInsertMode && !moves_only) InsertCharCell();
    LocalConsoleWrite(b);
    return;
  }
  if (b == '[') {
    g_ansi.count = 0;
    std::fill_n(g_ansi.parameters.begin() + 1, g_ansi.highest_set, std::uint8_t{0});
    g_ansi.highest_set = 0;
    return;
  }
  if (b >= '0' && b <= '9') {
    if (!TakeDigit(b - '0')) g_ansi.in_sequence = false;  // over 255: dropped silently
    return;
  }
  if (b == ';') {
    if (g_ansi.count == 0) g_ansi.count = 1;
    if (g_ansi.count < kMaxCount) ++g_ansi.count;
    return;
  }
  FinalByte(b);
  g_ansi.in_sequence = false;
}

// Sequences with more parameters than this are interpreted byte by byte.
constexpr int kQuickParameters = 16;

// A whole "ESC [ parameters final" at the start of text, interpreted as InterpretByte would
// one byte at a time, with the parameters gathered first: how ANSI pictures are made. The
// bytes it took; 0 when text does not start with one (the sequence goes on in the next
// piece, has many parameters, a value over 255, or an ESC or "[" inside), and nothing is
// changed then.
std::size_t InterpretWholeSequence(std::string_view text) {
  if (text.size() < 3 || static_cast<std::uint8_t>(text[0]) != kEsc || text[1] != '[') return 0;
  std::array<std::uint8_t, kQuickParameters + 1> values{};  // numbered from 1
  int count = 0;
  int highest_set = 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b >= '0' && b <= '9') {
      if (count == 0) count = 1;
      if (count > kQuickParameters) return 0;
      std::uint8_t& value = values[static_cast<std::size_t>(count)];
      const int digit = b - '0';
      if (value > 25 || (value == 25 && digit > 5)) return 0;
      value = static_cast<std::uint8_t>(value * 10 + digit);
      highest_set = std::max(highest_set, count);
      continue;
    }
    if (b == ';') {
      if (count == 0) count = 1;
      if (count < kMaxCount) ++count;
      continue;
    }
    if (b == kEsc || b == '[') return 0;
    // All gathered places at once (those above highest_set are 0), then what the last
    // sequence left beyond them.
    std::memcpy(&g_ansi.parameters[1], &values[1], kQuickParameters);
    if (g_ansi.highest_set > kQuickParameters)
      std::fill(g_ansi.parameters.begin() + kQuickParameters + 1, g_ansi.parameters.begin() + g_ansi.highest_set + 1,
                std::uint8_t{0});
    g_ansi.highest_set = highest_set;
    g_ansi.count = count;
    FinalByte(b);
    g_ansi.in_sequence = false;
    return i + 1;
  }
  return 0;
}

}  // namespace

void LocalAnsiWrite(std::uint8_t b) { InterpretByte(b); }

namespace {

// Bytes that LocalAnsiWrite hands to the console to draw: all but ESC, BEL, BS, LF and CR.
constexpr ControlStops kNotGlyphs = MakeControlStops(
    [](std::uint8_t b) { return b == kEsc || b == 0x07 || b == 0x08 || b == 0x0A || b == 0x0D; });

bool IsGlyph(char c) { return !kNotGlyphs.stops[static_cast<std::uint8_t>(c)]; }

std::size_t GlyphRun(std::string_view text) { return FirstStop(text, kNotGlyphs); }

}  // namespace

void LocalAnsiWriteText(std::string_view text) {
  while (!text.empty()) {
    if (!g_ansi.in_sequence && !AvatarInsertMode && IsGlyph(text.front())) {
      const std::size_t run = GlyphRun(text);
      LocalConsoleWriteGlyphs(text.substr(0, run));
      text.remove_prefix(run);
      continue;
    }
    if (const std::size_t taken = InterpretWholeSequence(text); taken != 0) {
      text.remove_prefix(taken);
      continue;
    }
    // A byte of another kind, and the rest of the sequence it may begin.
    std::size_t taken = 0;
    do {
      InterpretByte(static_cast<std::uint8_t>(text[taken++]));
    } while (g_ansi.in_sequence && taken < text.size());
    text.remove_prefix(taken);
  }
}

void SwapLocalAnsiState(LocalAnsiState& other) { std::swap(g_ansi, other); }

void ResetLocalAnsi() { g_ansi = LocalAnsiState{}; }
