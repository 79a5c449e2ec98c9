// The sysop's hot-key actions beyond hang-up, quit and the time keys: line noise, lock-out,
// next-on, the paging override and the security level.
#include <string>

#include "doorkit/console/garbage.h"
#include "doorkit/console/hot_keys.h"
#include "doorkit/console/paging_status.h"
#include "doorkit/console/status_line.h"
#include "doorkit/console/sysop_prompt.h"
#include "doorkit/terminal/time_watch.h"
#include "doorkit/door.h"
#include "doorkit/session/language.h"
#include "doorkit/session/limits.h"
#include "doorkit/session/log_file.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/abort_keys.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/text/text_helpers.h"
#include "platform/runtime.h"
#include "platform/speaker.h"

namespace {

constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint32_t kHighestSecurity = 65000;
constexpr std::uint16_t kSuspendedText = 37;

ExitInfoImage& Record() { return Session().ExitInfoRecord; }

// Takes the whole of the caller's time: TimeLeft 0, MinutesUsed grown by as much.
void TakeAllTime() {
  // The change is passed as a signed 16-bit number, so a long time goes in steps: 40000 minutes
  // fall by 32767 first and by the other 7233 on the second round.
  while (Record().TimeLeft() > 0) {
    const std::uint16_t left = Record().TimeLeft();
    DoorAdjustTime(static_cast<std::int16_t>(-(left > 32767 ? 32767 : left)));
  }
}

}  // namespace

void HotKeyGarbage() { DoorWrite(GarbageText()); }

void HotKeyLockOut() {
  DoorSession& s = Session();
  Record().SetSecurity(0);
  if (!s.LocalSession) PurgeOutput();
  SetAbortKeys("");
  DoorWrite("`a255:`a7:");
  DoorClrScr();
  if (DoorDisplayFile("LockOut", "", false) != 0) DoorWriteLn(DoorLangText(kSuspendedText));
  DoorLog("User disconnected after lockout message.");
  // Has to come before DTR falls: that drops the line, and lockout text still queued would not
  // reach the caller.
  WaitOutputSent();
  TakeAllTime();
  SetDTR(false);
  Halt(0);
}

void HotKeyNextOn() {
  Record().SetSysopNext(!Record().SysopNext());
  // 11 rather than 1, as DoorStatusPage returns at once when asked for the page already shown, and
  // the field refresh leaves the [SN] tag alone.
  DoorStatusPage(11);
}

void HotKeyPagingOverride() {
  NoSound();
  SysopPrompt prompt;
  prompt.Show("Paging options: Paging Hours/Off/oN. (H/O/N)", "");
  const std::string choices = "HON";
  std::uint8_t key = 0;
  do {
    key = UpCase437(prompt.ReadKey());
  } while (key != kEsc && choices.find(static_cast<char>(key)) == std::string::npos);
  // The order of the letters gives the stored value: H, O and N at positions 0, 1 and 2 become
  // kPagingHours, kPagingOff and kPagingOn. ESC leaves the file as it was.
  if (key != kEsc) WritePagingStatus(static_cast<std::uint8_t>(choices.find(static_cast<char>(key)) + 1));
  prompt.Close();
}

// Backspace as the first key edits the old level (100 becomes 10); Enter as the first key applies
// it again unchanged; ESC applies nothing.
void HotKeySecurity() {
  SysopPrompt prompt;
  std::uint32_t value = Record().Security();
  bool first_key = true;
  std::uint8_t key = 0;
  do {
    prompt.Show(Text("Enter new security: " + IntToText(static_cast<std::int32_t>(value)).str() + "_"), "");
    do {
      key = prompt.ReadKey();
    } while (key != kBs && key != kCr && key != kEsc && (key < '0' || key > '9'));
    if (first_key && key != kBs && key != kCr) value = 0;  // typing replaces the old level
    first_key = false;
    if (key == kBs) {
      value /= 10;
    } else if (key >= '0' && key <= '9') {
      // A digit that would pass the highest level is ignored: 6500 followed by 1 would make 65001,
      // so 6500 stays. This also keeps typed levels within the 16 bits handed to ApplyLimits.
      const std::uint32_t longer = value * 10 + (key - '0');
      if (longer <= kHighestSecurity) value = longer;
    }
  } while (key != kCr && key != kEsc);
  if (key == kCr) ApplyLimits(static_cast<std::uint16_t>(value));
  prompt.Close();
}
