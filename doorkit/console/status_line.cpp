#include "doorkit/console/status_line.h"

#include "doorkit/console/status_pages.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/caller_screen.h"
#include "doorkit/text/text_helpers.h"
#include "platform/clock.h"
#include "platform/screen.h"

namespace {

constexpr int kOff = 10;
constexpr int kFirstRow = 23;  // 0-based: screen line 24
constexpr int kSecondRow = 24;
constexpr std::uint8_t kPlainAttr = 7;
constexpr std::uint32_t kClockInterval = 1092;  // ticks: one minute

// What page 1 and page 4 last showed, so that the watch rewrites a field only when it
// changed.
struct Shown {
  int time_left = -1;
  bool wants_chat = false;
  std::uint32_t clock_tick = 0;
};
Shown g_shown;
std::uint32_t g_writes = 0;

ExitInfoImage& Record() { return Session().ExitInfoRecord; }

// Puts a text in attr and gives TextAttr back.
void PutIn(std::uint8_t attr, int col, int row, const Text& text) {
  ++g_writes;
  const std::uint8_t kept = TextAttr;
  TextAttr = attr;
  PutText(col, row, text);
  TextAttr = kept;
}

void PutWantsChat() { PutIn(WantsChatColour(), kWantsChatColumn, kSecondRow, kWantsChatTag); }

void DrawLines(int page) {
  const StatusLines lines = StatusPageLines(page);
  const std::uint8_t attr = page == kOff ? kPlainAttr : StatusColour();
  PutIn(attr, 0, kFirstRow, PadRightBlank(lines.first, kScreenColumns));
  PutIn(attr, 0, kSecondRow, PadRightBlank(lines.second, kScreenColumns));
  if (page == 1) {
    if (Record().WantsChat()) PutWantsChat();
    g_shown.time_left = Record().TimeLeft();
    g_shown.wants_chat = Record().WantsChat();
  } else if (page == 4) {
    g_shown.clock_tick = BiosTicks();
  }
}

// The caller's window: lines 1 to 23 while a page is shown, the whole screen without.
void SetCallersWindow(int from, int to) {
  LocalScreenState& screen = LocalScreen();
  int col = screen.cursor_col;
  int row = screen.cursor_row;
  if (to == kOff) {
    CallerScreenStop();
    LocalWindow(1, 1, kScreenColumns, kScreenRows);
  } else if (from == kOff) {
    CallerScreenStart();
    if (row > kFirstRow - 1) row = kFirstRow - 1;
    LocalWindow(1, 1, kScreenColumns, kFirstRow);
  }
  screen.cursor_col = col;
  screen.cursor_row = row;
}

[[gnu::hot]] void RefreshPage1() {
  const ExitInfoImage& r = Record();
  if (r.TimeLeft() == g_shown.time_left && r.WantsChat() == g_shown.wants_chat) return;
  PutIn(StatusColour(), kMinutesFieldColumn, kSecondRow, MinutesField(r.TimeLeft()));
  // A request that went away leaves its tag until the next full redraw.
  if (r.WantsChat()) PutWantsChat();
  g_shown.time_left = r.TimeLeft();
  g_shown.wants_chat = r.WantsChat();
}

void RefreshClock() {
  const std::uint32_t now = BiosTicks();
  if (now >= g_shown.clock_tick && now - g_shown.clock_tick <= kClockInterval) return;
  PutIn(StatusColour(), kClockColumn, kFirstRow, ClockField());
  g_shown.clock_tick = now;
}

}  // namespace

bool StatusAreaShown() {
  const int page = Record().StatusPage();
  return page >= 1 && page < kOff;
}

std::uint32_t StatusAreaWrites() { return g_writes; }

std::uint8_t StatusColour() {
  const BbsConfigImage& config = Session().BbsConfigRecord;
  return static_cast<std::uint8_t>(config.StatusFg() + 16 * config.StatusBg());
}

std::uint8_t WantsChatColour() {
  const BbsConfigImage& config = Session().BbsConfigRecord;
  return static_cast<std::uint8_t>((config.WantsChatFg() + 16 * config.WantsChatBg()) | 0x80);
}

void DoorStatusPage(int n) {
  const int stored = Record().StatusPage();
  if (n == stored) return;
  if (n > kOff) n -= kOff;
  if (n < 1 || n > kOff) return;
  // A record that holds no page number (0, or one from a damaged drop file) shows none.
  const int shown = stored >= 1 && stored < kOff ? stored : kOff;
  if (!(n == kOff && shown == kOff)) DrawLines(n);
  SetCallersWindow(shown, n);
  Record().SetStatusPage(static_cast<std::uint8_t>(n));
}

[[gnu::hot]] void RefreshStatusFields() {
  switch (Record().StatusPage()) {
    case 1: RefreshPage1(); break;
    case 4: RefreshClock(); break;
    default: break;
  }
}

void ResetStatusLine() {
  g_shown = Shown{};
  g_writes = 0;
}
