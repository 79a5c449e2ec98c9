#include "doorkit/terminal/time_watch.h"

#include "doorkit/session/log_file.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/console_hooks.h"
#include "doorkit/terminal/fossil.h"
#include "platform/clock.h"
#include "platform/runtime.h"

std::uint16_t IdleTicks = 0;
std::uint16_t MinuteTicks = 0;

namespace {

std::uint32_t g_last_tick = 0;

}  // namespace

// The first poll, and the poll after the count went back to 0 at midnight, count nothing.
[[gnu::hot]] void CountTicks() {
  const std::uint32_t now = CoarseBiosTicks();
  if (now > g_last_tick && g_last_tick > 0) {
    const auto passed = static_cast<std::uint16_t>(now - g_last_tick);
    const DoorSession& s = Session();
    if (s.IdleCountingOn) IdleTicks = static_cast<std::uint16_t>(IdleTicks + passed);
    if (!s.TimeFrozen) MinuteTicks = static_cast<std::uint16_t>(MinuteTicks + passed);
  }
  g_last_tick = now;
}

[[gnu::hot]] void DoorTimeWatch() {
  CountTicks();
  // While the session is being ended nothing here may end it again before it is written back.
  if (DoorEnding) return;
  DoorSession& s = Session();
  if (!s.LocalSession && !CarrierDetect()) {
    DoorLog("Carrier lost.");
    Halt(0);
  }
  while (MinuteTicks >= kTicksPerMinute) {
    MinuteTicks = static_cast<std::uint16_t>(MinuteTicks - kTicksPerMinute);
    ExitInfoImage& record = s.ExitInfoRecord;
    record.SetTimeLeft(static_cast<std::uint16_t>(record.TimeLeft() - 1));
    record.SetMinutesUsed(static_cast<std::int16_t>(record.MinutesUsed() + 1));
    if (s.TimeLeftHook != nullptr) s.TimeLeftHook(record.TimeLeft());
    ShowConsoleStatusPage(record.StatusPage() + 10);
    if (record.TimeLeft() == 0 || record.TimeLeft() > 60000) Halt(0);
  }
  RefreshConsoleStatus();
}

void DoorAdjustTime(std::int16_t minutes) {
  if (!Session().DoorActive) return;  // no session, no caller's time to change
  ExitInfoImage& record = Session().ExitInfoRecord;
  const int step = minutes > 0 ? 1 : -1;
  for (int n = 0; n != minutes; n += step) {
    record.SetTimeLeft(static_cast<std::uint16_t>(record.TimeLeft() + step));
    record.SetMinutesUsed(static_cast<std::int16_t>(record.MinutesUsed() - step));
    DoorTimeWatch();
  }
}

void ResetTimeWatch() {
  IdleTicks = 0;
  MinuteTicks = 0;
  g_last_tick = 0;
}
