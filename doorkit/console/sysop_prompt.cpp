/*
 * Gives the sysop's prompts their keys and puts the screen lines they overwrite back afterwards.
 */
#include "doorkit/console/sysop_prompt.h"

#include <algorithm>

#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/door_input.h"
#include "doorkit/terminal/key_queues.h"

namespace {

constexpr int kFirstCell = 23 * kScreenColumns * 2;  // screen line 24

std::uint8_t TakeLocalKey() {
  for (;;) {
    DoorKeyPressed();
    // The result of DoorKeyPressed is not used, because it is also true for a caller's key.
    if (!LocalKeys.empty()) {
      const std::uint8_t key = LocalKeys[0];
      LocalKeys = LocalKeys.Sub(1);
      return key;
    }
    TimeSlice();
  }
}

}  // namespace

std::uint8_t ReadSysopKey() {
  for (;;) {
    const std::uint8_t key = TakeLocalKey();
    if (key != 0) return key;
    TakeLocalKey();  // the scan code of an extended key
  }
}

PromptLines::PromptLines() {
  std::copy_n(VideoMemory() + kFirstCell, cells_.size(), cells_.begin());
}

void PromptLines::Restore() const {
  const std::uint8_t page = Session().ExitInfoRecord.StatusPage();
  if (page >= 1 && page <= 9) return;  // the redraw of the page covers them
  std::copy(cells_.begin(), cells_.end(), VideoMemory() + kFirstCell);
}
