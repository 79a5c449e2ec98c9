/*
 * Holds a two-line prompt over the status area while keys are taken one at a time from LocalKeys.
 * The constructor copies the screen cells under the prompt, so it must run before Show. While
 * ReadKey waits, each poll compares the area's write count with drawn_after_ and repeats the
 * drawing when it has moved.
 */
#include "doorkit/console/sysop_prompt.h"

#include <algorithm>

#include "doorkit/console/status_line.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/door_input.h"
#include "doorkit/terminal/key_queues.h"
#include "doorkit/text/text_helpers.h"

namespace {

constexpr int kFirstRow = 23;  // 0-based: screen line 24
constexpr int kSecondRow = 24;
// Two bytes a cell, character and attribute: 23 * 80 * 2 = byte 3680.
constexpr int kFirstCell = kFirstRow * kScreenColumns * 2;
constexpr std::uint8_t kPlainAttr = 7;

std::uint8_t TakeLocalKey(const std::function<void()>& after_poll) {
  for (;;) {
    // The result goes unused because it is true for the caller's keys too; the call is made for
    // the watch it runs.
    DoorKeyPressed();
    if (after_poll) after_poll();
    if (!LocalKeys.empty()) {
      const std::uint8_t key = LocalKeys[0];
      LocalKeys = LocalKeys.Sub(1);
      return key;
    }
    TimeSlice();
  }
}

// In attr; what the door writes meanwhile keeps its own colour.
void PutLine(std::uint8_t attr, int row, const Text& text) {
  const std::uint8_t kept = TextAttr;
  TextAttr = attr;
  PutText(0, row, PadRightBlank(text, kScreenColumns));
  TextAttr = kept;
}

}  // namespace

std::uint8_t ReadSysopKey(const std::function<void()>& after_poll) {
  for (;;) {
    const std::uint8_t key = TakeLocalKey(after_poll);
    if (key != 0) return key;
    // Cursor up arrives as 00h 48h; left in the queue, 48h would come back as a plain "H".
    TakeLocalKey(after_poll);  // the scan code of an extended key
  }
}

SysopPrompt::SysopPrompt() : area_was_shown_(StatusAreaShown()) {
  std::copy_n(VideoMemory() + kFirstCell, cells_.size(), cells_.begin());
}

void SysopPrompt::Show(const Text& first, const Text& second) {
  first_ = first;
  second_ = second;
  Draw();
}

void SysopPrompt::Draw() {
  PutLine(StatusColour(), kFirstRow, first_);
  PutLine(StatusColour(), kSecondRow, second_);
  // Read after the drawing, so that writes counted during it cannot set off another redraw.
  drawn_after_ = StatusAreaWrites();
}

std::uint8_t SysopPrompt::ReadKey() {
  return ReadSysopKey([this] {
    if (StatusAreaWrites() != drawn_after_) Draw();
  });
}

void SysopPrompt::Close() {
  if (!StatusAreaShown()) {
    if (area_was_shown_) {
      PutLine(kPlainAttr, kFirstRow, Text());
      PutLine(kPlainAttr, kSecondRow, Text());
    } else {
      std::copy(cells_.begin(), cells_.end(), VideoMemory() + kFirstCell);
    }
  }
  DoorStatusPage(Session().ExitInfoRecord.StatusPage() + 10);
}
