#include "doorkit/terminal/local_ansi.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "doorkit/session/session.h"
#include "doorkit/terminal/local_console.h"
#include "doorkit/terminal/remote_terminal.h"
#include "doorkit/terminal/screen_areas.h"
#include "platform/control_scan.h"
#include "platform/screen.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr int kMaxParameters = kLocalAnsiMaxParameters;
constexpr int kMaxCount = 255;       // the count is a byte; it stops there

LocalAnsiState g_ansi;

// Parameter 1 as a move count: 1 when none was given (an explicit 0 moves nothing).
int MoveCount() { return g_ansi.count == 0 ? 1 : g_ansi.parameters[1]; }

// What an SGR parameter does to the attribute: attr & keep | set. Parameter 25 takes the
// colour from RemoteAttr, so it is not in the table.
struct SgrChange {
  std::uint8_t keep = 0xFF;
  std::uint8_t set = 0;
};

constexpr std::array<SgrChange, 256> MakeSgrChanges() {
  std::array<SgrChange, 256> t{};
  t[0] = {0x00, 0x07};
  t[1] = {0xFF, 0x08};
  t[2] = t[22] = {0xF7, 0x00};
  t[4] = {0x70, 0x01};  // underline: blue
  t[5] = {0xFF, 0x80};
  t[7] = {0x00, 0x70};
  t[8] = {0x00, 0x00};
  t[24] = {0x70, 0x07};
  t[27] = {0x00, 0x07};
  for (int n = 0; n < 8; ++n) {
    t[static_cast<std::size_t>(30 + n)] = {0xF8, ColourOrder[static_cast<std::size_t>(n)]};
    t[static_cast<std::size_t>(40 + n)] = {0x8F, static_cast<std::uint8_t>(ColourOrder[static_cast<std::size_t>(n)] << 4)};
  }
  return t;
}
constexpr std::array<SgrChange, 256> kSgrChanges = MakeSgrChanges();
constexpr int kSgrFromRemoteAttr = 25;

std::uint8_t ApplySgr(std::uint8_t attr, int p, std::uint8_t remote_attr) {
  if (p == kSgrFromRemoteAttr)  // back to the colour before this sequence, without blink
    return static_cast<std::uint8_t>((attr & 0x70) | (remote_attr & 0x0F));
  const SgrChange change = kSgrChanges[static_cast<std::size_t>(p)];
  return static_cast<std::uint8_t>((attr & change.keep) | change.set);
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

[[gnu::hot]] void FinalByte(std::uint8_t b) {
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
      std::uint8_t& remote_attr = Session().RemoteAttr;
      std::uint8_t attr = TextAttr;
      for (int i = 1; i <= last; ++i) attr = ApplySgr(attr, g_ansi.parameters[static_cast<std::size_t>(i)], remote_attr);
      TextAttr = attr;
      remote_attr = attr;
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

bool IsDigit(std::uint8_t b) { return static_cast<unsigned>(b - '0') <= 9; }

// The first byte from at on that is neither a digit nor ";": the final byte, if the
// sequence is whole; end when there is none.
const std::uint8_t* FindFinal(const std::uint8_t* at, const std::uint8_t* end) {
#if defined(__SSE2__)
  if (end - at >= 16) {  // sixteen bytes hold nearly every sequence of a picture
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i from_zero = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(from_zero, _mm_set1_epi8(9)), from_zero);
    const __m128i separators = _mm_cmpeq_epi8(v, _mm_set1_epi8(';'));
    const auto others = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digits, separators))) & 0xFFFFu;
    if (others != 0) return at + std::countr_zero(others);
    at += 16;
  }
#endif
  while (at != end && (IsDigit(*at) || *at == ';')) ++at;
  return at;
}

// The number whose first digit is at `at`, read up to the byte after its last digit, which
// is not a digit (the final byte at the latest); -1 when it would pass 255 on the way, as
// TakeDigit finds. One or two digits, as nearly all in pictures, need no loop.
int TakeNumber(const std::uint8_t*& at) {
  unsigned value = at[0] - unsigned{'0'};
  const unsigned second = at[1] - unsigned{'0'};
  if (second > 9) {
    at += 1;
    return static_cast<int>(value);
  }
  value = value * 10 + second;
  at += 2;
  for (unsigned digit; (digit = *at - unsigned{'0'}) <= 9; ++at) {
    if (value > 25 || (value == 25 && digit > 5)) return -1;
    value = value * 10 + digit;
  }
  return static_cast<int>(value);
}

// A whole "ESC [ parameters final" at the start of text, interpreted as InterpretByte would
// one byte at a time: the final byte found first, then the parameters gathered, each
// number's digits in one loop; how ANSI pictures are made. The bytes it took; 0 when text
// does not start with one (the sequence goes on in the next piece, has many parameters, a
// value over 255, or an ESC or "[" inside), and nothing is changed then.
std::size_t InterpretWholeSequence(std::string_view text) {
  const auto* const first = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::uint8_t* const end = first + text.size();
  if (text.size() < 3 || first[0] != kEsc || first[1] != '[') return 0;
  const std::uint8_t* const final_at = FindFinal(first + 2, end);
  if (final_at == end || *final_at == kEsc || *final_at == '[') return 0;
  std::array<std::uint8_t, kQuickParameters + 1> values{};  // numbered from 1
  int count = 0;
  int highest_set = 0;
  for (const std::uint8_t* at = first + 2; at != final_at;) {
    if (*at == ';') {
      if (count == 0) count = 1;
      if (count < kMaxCount) ++count;
      ++at;
      continue;
    }
    if (count == 0) count = 1;
    if (count > kQuickParameters) return 0;
    // A number's digits follow one another: a ";" or the final ends it. Its place was 0,
    // as every place a sequence reaches for the first time.
    const int value = TakeNumber(at);
    if (value < 0) return 0;
    values[static_cast<std::size_t>(count)] = static_cast<std::uint8_t>(value);
    highest_set = count;
  }
  // All gathered places at once (those above highest_set are 0), then what the last
  // sequence left beyond them.
  std::memcpy(&g_ansi.parameters[1], &values[1], kQuickParameters);
  if (g_ansi.highest_set > kQuickParameters)
    std::fill(g_ansi.parameters.begin() + kQuickParameters + 1, g_ansi.parameters.begin() + g_ansi.highest_set + 1,
              std::uint8_t{0});
  g_ansi.highest_set = highest_set;
  g_ansi.count = count;
  FinalByte(*final_at);
  g_ansi.in_sequence = false;
  return static_cast<std::size_t>(final_at + 1 - first);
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

namespace {

[[gnu::noinline]] void InterpretText(std::string_view text) {
  while (!text.empty()) {
    const auto first = static_cast<std::uint8_t>(text.front());
    if (!g_ansi.in_sequence && !AvatarInsertMode) {
      if (IsGlyph(static_cast<char>(first))) {
        const std::size_t run = GlyphRun(text);
        LocalConsoleWriteGlyphs(text.substr(0, run));
        text.remove_prefix(run);
        continue;
      }
      if (first != kEsc) {  // BEL, BS, LF or CR: to the console, as InterpretByte does
        LocalConsoleWrite(first);
        text.remove_prefix(1);
        continue;
      }
      if (const std::size_t taken = InterpretWholeSequence(text); taken != 0) {
        text.remove_prefix(taken);
        continue;
      }
    }
    // A byte of another kind, and the rest of the sequence it may begin.
    std::size_t taken = 0;
    do {
      InterpretByte(static_cast<std::uint8_t>(text[taken++]));
    } while (g_ansi.in_sequence && taken < text.size());
    text.remove_prefix(taken);
  }
}

}  // namespace

[[gnu::hot]] void LocalAnsiWriteText(std::string_view text) {
  // A character at a time, as a door writing so gives: a glyph needs no scan, and any other
  // byte is what InterpretByte makes of it, as no whole sequence fits in one byte.
  if (text.size() == 1) {
    const auto b = static_cast<std::uint8_t>(text[0]);
    if (!g_ansi.in_sequence && !AvatarInsertMode && IsGlyph(static_cast<char>(b))) return LocalConsoleWriteGlyphs(text);
    return InterpretByte(b);
  }
  InterpretText(text);
}

void SwapLocalAnsiState(LocalAnsiState& other) { std::swap(g_ansi, other); }

void ResetLocalAnsi() { g_ansi = LocalAnsiState{}; }
