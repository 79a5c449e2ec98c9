#include "platform/screen.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/speaker.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::uint8_t TextAttr = 7;

namespace {

// Byte index of a cell's character, its attribute being one further: column 10 of row 2 gives 2 *
// 160 + 20 = 340. Nothing is clipped here.
int Offset(int col, int row) { return row * kScreenColumns * 2 + col * 2; }

LocalScreenState BlankScreen();
LocalScreenState g_screen = BlankScreen();
ScreenWrites g_writes;

void RowWritten(int row) {
  if (row >= 0 && row < kScreenRows) g_writes.row[static_cast<std::size_t>(row)] = ++g_writes.count;
}
void RowsWritten(int first, int last) {
  ++g_writes.count;
  for (int r = std::max(first, 0); r <= last && r < kScreenRows; ++r)
    g_writes.row[static_cast<std::size_t>(r)] = g_writes.count;
}
void AllRowsWritten() { g_writes.all = ++g_writes.count; }

// Cells are written four at a time as eight bytes (character, attribute, ...), where the
// machine keeps the lowest byte first; elsewhere one by one.
constexpr bool kCellsByWord = std::endian::native == std::endian::little;

// Four characters (the low four bytes of glyphs, first to last) and an attribute as four cells.
[[maybe_unused]] std::uint64_t FourCells(std::uint64_t glyphs, std::uint64_t attrs) {
  std::uint64_t cells = glyphs & 0xFFFFFFFFull;
  cells = (cells | cells << 16) & 0x0000FFFF0000FFFFull;
  cells = (cells | cells << 8) & 0x00FF00FF00FF00FFull;
  return cells | attrs;
}

// The multiplication copies attr into the odd bytes: 0x1F gives 0x1F001F001F001F00. A byte-sized
// attr cannot carry into its neighbour.
constexpr std::uint64_t AttrOfFour(std::uint8_t attr) { return 0x0100010001000100ull * attr; }

// count cells from cell on: the characters of glyphs, all in attr.
[[gnu::always_inline]] inline void WriteCells(std::uint8_t* cell, const char* glyphs, std::size_t count, std::uint8_t attr) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen characters interleaved with sixteen copies of attr are sixteen cells. The last
  // step of a run is the one that ends with it, over cells it wrote already, if need be.
  const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
  const auto sixteen = [&](std::size_t at) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphs + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * at), _mm_unpacklo_epi8(chars, attrs));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * at + 16), _mm_unpackhi_epi8(chars, attrs));
  };
  const auto eight = [&](std::size_t at) {
    const __m128i chars = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(glyphs + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * at), _mm_unpacklo_epi8(chars, attrs));
  };
  const auto four = [&](std::size_t at) {
    std::int32_t chars;
    std::memcpy(&chars, glyphs + at, sizeof chars);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cell + 2 * at), _mm_unpacklo_epi8(_mm_cvtsi32_si128(chars), attrs));
  };
  if (count >= 16) {
    for (; i + 16 <= count; i += 16) sixteen(i);
    if (i < count) sixteen(count - 16);
    return;
  }
  if (count >= 8) {
    eight(0);
    eight(count - 8);
    return;
  }
  if (count >= 4) {
    four(0);
    four(count - 4);
    return;
  }
#else
  if constexpr (kCellsByWord) {
    const std::uint64_t attrs = AttrOfFour(attr);
    for (; i + 8 <= count; i += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, glyphs + i, sizeof eight);
      const std::uint64_t cells[2] = {FourCells(eight, attrs), FourCells(eight >> 32, attrs)};
      std::memcpy(cell + 2 * i, cells, sizeof cells);
    }
  }
#endif
  for (; i < count; ++i) {
    cell[2 * i] = static_cast<std::uint8_t>(glyphs[i]);
    cell[2 * i + 1] = attr;
  }
}

// Blanks in attr from from_col to to_col of a row.
void FillCells(int row, int from_col, int to_col, std::uint8_t attr) {
  from_col = std::max(from_col, 0);
  to_col = std::min(to_col, kScreenColumns - 1);
  if (from_col > to_col || row < 0 || row >= kScreenRows) return;
  RowWritten(row);
  std::uint8_t* cell = &g_screen.video[static_cast<std::size_t>(Offset(from_col, row))];
  const auto count = static_cast<std::size_t>(to_col - from_col + 1);
  std::size_t i = 0;
#if defined(__SSE2__)
  // Eight blanks a store, the last store ending with the row's part.
  if (count >= 8) {
    const __m128i eight_blanks = _mm_set1_epi16(static_cast<short>(0x20 | attr << 8));
    for (; i + 8 <= count; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * i), eight_blanks);
    if (i < count) _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 2 * (count - 8)), eight_blanks);
    return;
  }
#endif
  if constexpr (kCellsByWord) {
    const std::uint64_t blanks = 0x0020002000200020ull | AttrOfFour(attr);
    for (; i + 4 <= count; i += 4) std::memcpy(cell + 2 * i, &blanks, sizeof blanks);
  }
  for (; i < count; ++i) {
    cell[2 * i] = ' ';
    cell[2 * i + 1] = attr;
  }
}

void CopyRowPart(int from_row, int to_row, int left, int right) {
  RowWritten(to_row);
  std::memmove(&g_screen.video[static_cast<std::size_t>(Offset(left, to_row))],
               &g_screen.video[static_cast<std::size_t>(Offset(left, from_row))],
               static_cast<std::size_t>((right - left + 1) * 2));
}

void LineFeed() {
  if (g_screen.cursor_row < g_screen.window_bottom)
    ++g_screen.cursor_row;
  else
    LocalScrollWindowUp();
}

LocalScreenState BlankScreen() {
  LocalScreenState s;
  for (std::size_t i = 0; i < s.video.size(); i += 2) {
    s.video[i] = ' ';
    s.video[i + 1] = 7;
  }
  return s;
}

// Glyphs as LocalWriteChar draws each: a row's part at a time, wrapping and scrolling.
[[gnu::noinline]] void WriteGlyphsRowByRow(std::string_view glyphs) {
  while (!glyphs.empty()) {
    const int col = g_screen.cursor_col;
    const int row = g_screen.cursor_row;
    if (col < 0 || row < 0 || row >= kScreenRows || g_screen.window_right >= kScreenColumns ||
        col > g_screen.window_right) {
      LocalWriteChar(static_cast<std::uint8_t>(glyphs.front()));  // off the usual ground
      glyphs.remove_prefix(1);
      continue;
    }
    const std::size_t count = std::min<std::size_t>(
        static_cast<std::size_t>(g_screen.window_right - col + 1), glyphs.size());
    RowWritten(row);
    WriteCells(&g_screen.video[static_cast<std::size_t>(Offset(col, row))], glyphs.data(), count, TextAttr);
    glyphs.remove_prefix(count);
    g_screen.cursor_col = col + static_cast<int>(count);
    if (g_screen.cursor_col > g_screen.window_right) {
      g_screen.cursor_col = g_screen.window_left;
      LineFeed();
    }
  }
}

}  // namespace

LocalScreenState& LocalScreen() {
  AllRowsWritten();
  return g_screen;
}
std::uint8_t* VideoMemory() {
  AllRowsWritten();
  return g_screen.video.data();
}
const LocalScreenState& LocalScreenView() { return g_screen; }
const ScreenWrites& ScreenRowWrites() { return g_writes; }

// The stamps go on counting: a presenter's count from before stays comparable.
void ResetLocalScreen() {
  g_screen = BlankScreen();
  AllRowsWritten();
  TextAttr = 7;
}

void LocalWindow(int x1, int y1, int x2, int y2) {
  // A bad window is refused whole, not clipped, since row copies use these edges unchecked.
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > kScreenColumns || y2 > kScreenRows) return;
  g_screen.window_left = x1 - 1;
  g_screen.window_top = y1 - 1;
  g_screen.window_right = x2 - 1;
  g_screen.window_bottom = y2 - 1;
  g_screen.cursor_col = g_screen.window_left;
  g_screen.cursor_row = g_screen.window_top;
}

[[gnu::hot]] void LocalGotoXY(int x, int y) {
  const int col = g_screen.window_left + x - 1;
  const int row = g_screen.window_top + y - 1;
  if (x < 1 || y < 1 || col > g_screen.window_right || row > g_screen.window_bottom) return;
  g_screen.cursor_col = col;
  g_screen.cursor_row = row;
}

int LocalWhereX() { return g_screen.cursor_col - g_screen.window_left + 1; }
int LocalWhereY() { return g_screen.cursor_row - g_screen.window_top + 1; }

void LocalClrScr() {
  for (int r = g_screen.window_top; r <= g_screen.window_bottom; ++r)
    FillCells(r, g_screen.window_left, g_screen.window_right, TextAttr);
  g_screen.cursor_col = g_screen.window_left;
  g_screen.cursor_row = g_screen.window_top;
}

void LocalClrEol() {
  FillCells(g_screen.cursor_row, g_screen.cursor_col, g_screen.window_right, TextAttr);
}

void LocalInsLine() {
  // Bottom row first, so each row is copied before it is overwritten; going down would repeat the
  // cursor's row. On the bottom row the loop does nothing and the row is just blanked.
  for (int r = g_screen.window_bottom; r > g_screen.cursor_row; --r)
    CopyRowPart(r - 1, r, g_screen.window_left, g_screen.window_right);
  FillCells(g_screen.cursor_row, g_screen.window_left, g_screen.window_right, TextAttr);
}

void LocalDelLine() {
  for (int r = g_screen.cursor_row; r < g_screen.window_bottom; ++r)
    CopyRowPart(r + 1, r, g_screen.window_left, g_screen.window_right);
  FillCells(g_screen.window_bottom, g_screen.window_left, g_screen.window_right, TextAttr);
}

void LocalTextColor(int colour) {
  // The 0x70 mask drops the old blink bit too: colour 20 on 0x17 gives 0x10 | 0x04 | 0x80 = 0x94.
  TextAttr = static_cast<std::uint8_t>((TextAttr & 0x70) | (colour & 0x0F) | (colour > 15 ? 0x80 : 0));
}

void LocalTextBackground(int colour) {
  TextAttr = static_cast<std::uint8_t>((TextAttr & 0x8F) | ((colour & 7) << 4));
}

void LocalLowVideo() { TextAttr = static_cast<std::uint8_t>(TextAttr & ~0x08); }
void LocalHighVideo() { TextAttr = static_cast<std::uint8_t>(TextAttr | 0x08); }

void LocalScrollWindowUp() {
  const bool full_width = g_screen.window_left == 0 && g_screen.window_right == kScreenColumns - 1;
  if (full_width && g_screen.window_bottom > g_screen.window_top) {
    // The window's rows lie one after the other in video memory: one move.
    RowsWritten(g_screen.window_top, g_screen.window_bottom - 1);
    std::memmove(&g_screen.video[static_cast<std::size_t>(Offset(0, g_screen.window_top))],
                 &g_screen.video[static_cast<std::size_t>(Offset(0, g_screen.window_top + 1))],
                 static_cast<std::size_t>((g_screen.window_bottom - g_screen.window_top) * kScreenColumns * 2));
  } else {
    for (int r = g_screen.window_top; r < g_screen.window_bottom; ++r)
      CopyRowPart(r + 1, r, g_screen.window_left, g_screen.window_right);
  }
  FillCells(g_screen.window_bottom, g_screen.window_left, g_screen.window_right, TextAttr);
}

void LocalWriteChar(std::uint8_t ch) {
  switch (ch) {
    case 0x07:  // BEL
      SpeakerBeep();
      return;
    case 0x08:  // BS
      if (g_screen.cursor_col > g_screen.window_left) --g_screen.cursor_col;
      return;
    case 0x0A:  // LF
      LineFeed();
      return;
    case 0x0D:  // CR
      g_screen.cursor_col = g_screen.window_left;
      return;
    default:
      break;
  }
  PutCell(g_screen.cursor_col, g_screen.cursor_row, ch, TextAttr);
  // The wrap comes at once, not with the next character, so drawing in the window's bottom right
  // cell already scrolls it.
  if (++g_screen.cursor_col > g_screen.window_right) {
    g_screen.cursor_col = g_screen.window_left;
    LineFeed();
  }
}

void LocalWrite(std::string_view bytes) {
  for (char c : bytes) LocalWriteChar(static_cast<std::uint8_t>(c));
}

[[gnu::hot]] void LocalWriteGlyphs(std::string_view glyphs) {
  const int col = g_screen.cursor_col;
  const int row = g_screen.cursor_row;
  const int right = g_screen.window_right;
  // Nearly every run ends inside its row: drawn at once, the cursor after it. (Compared
  // unsigned, a negative place is out of range too.)
  if (static_cast<unsigned>(right) < kScreenColumns && static_cast<unsigned>(row) < kScreenRows &&
      static_cast<unsigned>(col) <= static_cast<unsigned>(right) &&
      glyphs.size() <= static_cast<std::size_t>(right - col)) {
    RowWritten(row);
    WriteCells(&g_screen.video[static_cast<std::size_t>(Offset(col, row))], glyphs.data(), glyphs.size(), TextAttr);
    g_screen.cursor_col = col + static_cast<int>(glyphs.size());
    return;
  }
  WriteGlyphsRowByRow(glyphs);
}

// The caller must keep col in 0..79 and row in 0..24; unlike PutCell, the two readers do not
// check.
std::uint8_t CellChar(int col, int row) { return g_screen.video[static_cast<std::size_t>(Offset(col, row))]; }
std::uint8_t CellAttr(int col, int row) { return g_screen.video[static_cast<std::size_t>(Offset(col, row) + 1)]; }

void PutCell(int col, int row, std::uint8_t ch, std::uint8_t attr) {
  if (col < 0 || row < 0 || col >= kScreenColumns || row >= kScreenRows) return;
  RowWritten(row);
  g_screen.video[static_cast<std::size_t>(Offset(col, row))] = ch;
  g_screen.video[static_cast<std::size_t>(Offset(col, row) + 1)] = attr;
}

std::string_view RowText(int row_1based) {
  // One buffer per thread, reused: the view holds only until that thread's next call, so copy it
  // to compare two rows.
  static thread_local std::string row;
  row.clear();
  if (row_1based < 1 || row_1based > kScreenRows) return row;
  for (int c = 0; c < kScreenColumns; ++c) row += static_cast<char>(CellChar(c, row_1based - 1));
  return row;
}
