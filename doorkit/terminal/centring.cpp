/*
 * Measures a piece as it will appear, without codes and up to its first line end, and turns that
 * length into a start column on an 80-column row. CentreLine runs the whole chain and moves only
 * the column.
 */
#include "doorkit/terminal/centring.h"

#include "doorkit/door.h"
#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/text/text_helpers.h"
#include "doorkit/terminal/ra_control_codes.h"
#include "platform/screen.h"

namespace {

constexpr int kLineWidth = 80;

Text WithoutBacktickCodes(const Text& line) {
  Text out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != kBacktick) {
      out.push_back(line[i++]);
      continue;
    }
    ++i;
    while (i < line.size() && IsCodeBodyChar(UpCase437(line[i]))) ++i;
    // The colon is optional here: an unfinished code still loses its backtick and body characters
    // from the count.
    if (i < line.size() && line[i] == ':') ++i;
  }
  return out;
}

Text CutBefore(const Text& line, char end) {
  const std::size_t at = line.view().find(end);
  return at == std::string_view::npos ? line : line.Sub(0, at);
}

}  // namespace

bool StartsWithCentreCode(std::string_view piece) {
  return piece.size() >= 3 && static_cast<std::uint8_t>(piece[0]) == kBacktick &&
         (piece[1] == 'C' || piece[1] == 'c') && piece[2] == ':';
}

int CentringLength(const Text& line) {
  Text measured = RaExpandPairsForCounting(WithoutBacktickCodes(line));
  // Cutting at both characters ends the line at whichever comes first.
  measured = CutBefore(CutBefore(measured, '\n'), '\r');
  return static_cast<int>(measured.size());
}

// Length 10 gives column 36 and 80 gives 1; from 82 on the formula would fall below 1.
int CentredColumn(int length) { return length > kLineWidth ? 1 : 41 - length / 2; }

void CentreLine(std::string_view piece) {
  DoorGotoXY(CentredColumn(CentringLength(Text(piece))), LocalWhereY());
}
