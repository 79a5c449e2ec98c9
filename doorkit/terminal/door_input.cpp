#include "doorkit/terminal/door_input.h"

#include "doorkit/door.h"
#include "doorkit/session/log_file.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/abort_keys.h"
#include "doorkit/terminal/console_hooks.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/key_queues.h"
#include "doorkit/terminal/time_watch.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/serial.h"
#include "platform/wait.h"

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr int kNulPairPolls = 255;

std::uint16_t g_idle_at_last_check = 0;

constexpr std::uint64_t kNoQuietCheck = ~std::uint64_t{0};

// What the last key check that did its whole work saw, when it found no key and no
// received byte. Until the coarse clock moves on or a wait is made, every look it made
// would find the same (the keyboard and the line are asked at most once a millisecond of
// the coarse clock, and always after a wait; the tick count is read on the coarse clock),
// so a check can answer from it: the per-character checks of output cost a few loads.
struct QuietCheck {
  // The waits made by then; kNoQuietCheck, which no count reaches, while there is none to
  // answer from (at the start, and from the start of each whole check).
  std::uint64_t waits = kNoQuietCheck;
  CoarseClocks clocks;
  // The status fields the time watch keeps up, as that check left them.
  std::uint16_t time_left = 0;
  bool wants_chat = false;
  std::uint8_t status_page = 0;
};
QuietCheck g_quiet_check;

QuietCheck QuietNow(const DoorSession& s, const CoarseClocks& clocks) {
  const ExitInfoImage& r = s.ExitInfoRecord;
  return {WaitsMade(), clocks, r.TimeLeft(), r.WantsChat(), r.StatusPage()};
}

// Nothing a key check looks at can have changed since the last quiet one. What the driver
// knows of the caller's line is still asked (carrier, a received byte): a failed send can
// lose the carrier between two looks, and another driver may not look as this one does.
bool NothingNewSinceQuietCheck(const DoorSession& s) {
  const QuietCheck& q = g_quiet_check;
  if (q.waits != WaitsMade()) return false;
  if (!LocalKeys.empty() || !RemoteKeys.empty() || LocalInputHeld()) return false;
  if (!(q.clocks == ReadCoarseClocks())) return false;
  const ExitInfoImage& r = s.ExitInfoRecord;
  if (r.TimeLeft() != q.time_left || r.WantsChat() != q.wants_chat || r.StatusPage() != q.status_page) return false;
  if (s.LocalSession) return true;
  const std::uint16_t line = KnownLineStatus();
  return (line & kStatusCarrier) && !(line & kStatusDataReady);
}

bool IsStatusKey(std::uint8_t scan) { return scan >= kScanF1 && scan <= kScanF10; }

void RunHotKey(HotKeyAction action) {
  DoorSession& s = Session();
  s.SysopKeysOn = false;
  const Text saved = AbortKeys;
  AbortKeys = Text();
  try {
    action();
  } catch (...) {
    AbortKeys = saved;
    s.SysopKeysOn = true;
    throw;
  }
  AbortKeys = saved;
  s.SysopKeysOn = true;
}

void TakeLocalKey() {
  if (LocalKeys.size() >= kKeyQueueRoom || !LocalKeyPressed()) return;
  const std::uint8_t key = LocalReadKey();
  if (key != 0) {
    LocalKeys.push_back(key);
    return;
  }
  const std::uint8_t scan = LocalReadKey();
  DoorSession& s = Session();
  const bool page_only = IsStatusKey(scan) && scan != kScanF8 && scan != kScanF9;  // F1-F7, F10
  if (!page_only) {
    // Codes above the table's 150 have no action.
    const HotKeyAction action = scan < kHotKeySlots ? s.HotKeyTable[scan] : nullptr;
    if (action != nullptr && s.SysopKeysOn) {
      RunHotKey(action);
    } else if (scan != kScanF8 && scan != kScanF9) {
      LocalKeys.push_back(0);
      LocalKeys.push_back(scan);
    }
  }
  if (IsStatusKey(scan)) ShowConsoleStatusPage(scan - kScanF1 + 11);  // F1 is page 11
}

// Waits up to ms for the caller's next byte; false when none came (or the carrier went).
bool AwaitRemoteByte(int ms) {
  const std::int64_t deadline = SteadyMs() + ms;
  for (;;) {
    if (RemoteCharReady()) return true;
    if (!CarrierDetect()) return false;
    const std::int64_t left = deadline - SteadyMs();
    if (left <= 0) return false;
    LocalKeyPressed();  // the sysop's typing taken in, so that it does not end every wait at once
    WaitForInput(static_cast<int>(left));
  }
}

void Append(std::uint8_t a, std::uint8_t b) {
  RemoteKeys.push_back(a);
  RemoteKeys.push_back(b);
}

void TakeRemoteByte() {
  if (Session().LocalSession || RemoteKeys.size() >= kKeyQueueRoom || !RemoteCharReady()) return;
  const std::uint8_t b = ReadRemoteChar();
  switch (b) {
    case 0x00:
      for (int poll = 0; poll < kNulPairPolls; ++poll) {
        if (RemoteCharReady()) {
          Append(0, ReadRemoteChar());
          return;
        }
      }
      return;  // a lone 00h is dropped
    case kEsc: {
      if (!AwaitRemoteByte(kEscWaitMs)) {
        RemoteKeys.push_back(kEsc);
        return;
      }
      const std::uint8_t y = ReadRemoteChar();
      if (y != '[') {
        Append(kEsc, y);
        return;
      }
      // A terminal that sent ESC "[" and no more must not hold the door: after the wait
      // both go on as they came.
      if (!AwaitRemoteByte(kCsiWaitMs)) {
        Append(kEsc, '[');
        return;
      }
      const std::uint8_t x = ReadRemoteChar();
      switch (x) {
        case 'A': Append(0, kScanUp); return;
        case 'B': Append(0, kScanDown); return;
        case 'C': Append(0, kScanRight); return;
        case 'D': Append(0, kScanLeft); return;
        case 'H': Append(0, kScanHome); return;
        case 'K': Append(0, kScanEnd); return;
        default:
          Append(kEsc, '[');
          RemoteKeys.push_back(x);
          return;
      }
    }
    // The WordStar keys of the caller's editors.
    case 0x01: Append(0, kScanCtrlLeft); return;   // Ctrl-A
    case 0x03: Append(0, kScanPgDn); return;       // Ctrl-C
    case 0x06: Append(0, kScanCtrlRight); return;  // Ctrl-F
    case 0x07: Append(0, kScanDel); return;        // Ctrl-G
    case 0x12: Append(0, kScanPgUp); return;       // Ctrl-R
    case 0x16: Append(0, kScanIns); return;        // Ctrl-V
    case 0x7F: Append(0, kScanDel); return;
    default: RemoteKeys.push_back(b); return;
  }
}

void CheckInactivity() {
  const std::uint16_t idle_since = static_cast<std::uint16_t>(IdleTicks - g_idle_at_last_check);
  if (idle_since <= kTicksPerMinute || DoorEnding) return;
  g_idle_at_last_check = IdleTicks;
  const InactivityFunc hook = Session().InactivityHook;
  if (hook == nullptr || !hook(static_cast<std::uint16_t>(IdleTicks / kTicksPerMinute))) return;
  DoorLog("Keyboard inactivity timeout. User disconnected.");
  SetDTR(false);
  Halt(0);
}

// The watch, both keyboards and the idle count: the whole work of a key check. Kept out of
// line, so that a check answered from the last quiet one costs only its few loads.
[[gnu::hot, gnu::noinline]] bool FullKeyCheck(const DoorSession& s) {
  const CoarseClocks clocks = ReadCoarseClocks();
  g_quiet_check.waits = kNoQuietCheck;  // a hot key or a hook run below may make checks of its own
  // The line looked at as soon as the clock moved on: the checks in between make no
  // requests that would bring the next look nearer.
  if (!s.LocalSession) LookAtLineWhenDue();
  DoorTimeWatch();
  TakeLocalKey();
  TakeRemoteByte();
  const bool waiting = !LocalKeys.empty() || !RemoteKeys.empty();
  if (waiting) {
    IdleTicks = 0;
    g_idle_at_last_check = 0;
  }
  CheckInactivity();
  // No key queued also means the caller's line had nothing more to read at its last look.
  if (!waiting) g_quiet_check = QuietNow(s, clocks);
  return waiting;
}

}  // namespace

[[gnu::hot]] bool DoorKeyPressed() {
  // While the session is being ended nothing may start or end anything: keys stay unread.
  if (DoorEnding) return KeysQueued();
  // Before the session: the local keyboard, after any key put back into the queues.
  const DoorSession& s = Session();
  if (!s.DoorActive) return KeysQueued() || LocalKeyPressed();
  return !NothingNewSinceQuietCheck(s) && FullKeyCheck(s);
}

std::uint8_t DoorReadKey() {
  std::uint8_t key = 0;
  if (!Session().DoorActive) {
    if (TakeQueuedKey(key)) return key;
    LastKeyLocal = true;
    return LocalReadKey();
  }
  while (!DoorKeyPressed()) TimeSlice();
  TakeQueuedKey(key);  // local first, but a caller's scan code follows its 00h
  return key;
}

std::uint8_t WaitForKeyIn(std::string_view keys) {
  for (;;) {
    const std::uint8_t key = DoorReadKey();
    if (key == 0) {
      DoorReadKey();
      continue;
    }
    if (keys.find(static_cast<char>(key)) != std::string_view::npos) return key;
  }
}

// What waits at this moment only: a caller who never stops sending must not keep the flush
// (and the door) going; the bytes that arrive later are keys for the door's next question.
// One poll first, so that the watch runs and a hot key the sysop typed still acts.
void FlushKeys() {
  DoorKeyPressed();
  DropQueuedKeys();
  PurgeInput();
  DropLocalKeys();
}

// Ticks are compared on a count that goes on past midnight, so a delay that spans it lasts
// as long as any other.
[[gnu::hot]] void DoorDelay(unsigned delay_ms) {
  const std::uint16_t ticks = static_cast<std::uint16_t>((delay_ms + 27) / 55);
  if (!Session().DoorActive) {
    if (ticks > 0) Delay(ticks * 55u);
    return;
  }
  std::uint32_t last = BiosTicks();
  std::uint32_t passed = 0;
  while (passed < ticks) {
    DoorKeyPressed();
    TimeSlice();
    const std::uint32_t now = BiosTicks();
    passed += now >= last ? now - last : now + kTicksPerDay - last;
    last = now;
  }
}

// The sysop's typing is taken in first, so that the terminal does not stay readable. While
// the caller's queue is full, the caller's line may stay readable too: then the wait is a
// plain sleep to the next tick.
[[gnu::hot]] void TimeSlice() {
  LocalKeyPressed();
  if (RemoteKeys.size() >= kKeyQueueRoom)
    SleepMs(MsToNextTick());
  else
    WaitForInput(MsToNextTick());
}

void ResetDoorInput() {
  g_idle_at_last_check = 0;
  g_quiet_check = QuietCheck{};
}
