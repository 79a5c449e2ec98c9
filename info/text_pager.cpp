#include "info/text_pager.h"

#include "info/ansi_interpreter.h"
#include "info/screen_effects.h"
#include "info/screen_frame.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

constexpr unsigned char kKeyDown = 0x50;  // the scan codes, which also arrive typed as letters
constexpr unsigned char kKeyUp = 0x48;
constexpr unsigned char kKeyPgDn = 0x51;
constexpr unsigned char kKeyPgUp = 0x49;
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kEnter = 0x0D;
constexpr int kPageStep = 16;

// 27 spaces, then the legend with the arrow glyphs ▲ (1Eh) and ▼ (1Fh).
constexpr std::string_view kKeyLegend = "                           [\x1e] UP  [\x1f] DOWN  [ESC] QUIT";

void WriteLine(std::string_view line, bool ansi) {
  if (ansi)
    AnsiWriteText(line);
  else
    LocalWrite(line);
  LocalWrite("\r\n");
}

// The line shown on row 4 after a key: moves by one or by 16 lines, within 1 and N - 16.
int NextTopLine(int top, int line_count, unsigned char key) {
  if (key == kKeyDown) top += 1;
  if (key == kKeyUp) top -= 1;
  if (key == kKeyPgDn) top += kPageStep;
  if (key == kKeyPgUp) top -= kPageStep;
  if (top + kPageStep > line_count) top = line_count - kPageStep;
  if (top < 1) top = 1;
  return top;
}

}  // namespace

void ShowTextPager(std::string_view title, PagerText text, bool ansi) {
  const int count = static_cast<int>(text.size());
  DrawFrame(title, kKeyLegend);
  LocalGotoXY(1, kFrameBodyTop);
  for (int n = 1; n <= kFrameBodyRows && n <= count; ++n) WriteLine(text[static_cast<std::size_t>(n - 1)], ansi);
  int top = 1;
  unsigned char key = 0;
  do {
    key = LocalReadKey();
    top = NextTopLine(top, count, key);
    // The whole window again, whatever the key: an arrow's NUL redraws the same page.
    LocalGotoXY(1, kFrameBodyTop);
    for (int n = top; n < top + kFrameBodyRows; ++n) {
      // Cleared in the body's colours, not in whatever colour an ANSI line ended with.
      LocalTextColor(7);
      LocalTextBackground(0);
      LocalClrEol();
      if (n <= count) WriteLine(text[static_cast<std::size_t>(n - 1)], ansi);
      else LocalWrite("\r\n");
    }
  } while (key != kEsc && key != kEnter);
  CloseScreen();
}
