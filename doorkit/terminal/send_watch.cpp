#include "doorkit/terminal/send_watch.h"

#include <cstdint>
#include <limits>

#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/fossil.h"
#include "platform/clock.h"
#include "platform/serial.h"

namespace {

bool g_watching = false;
// When writes that wait give up; 0 while no limited wait runs.
std::int64_t g_give_up_at = 0;

struct WatchRun {
  WatchRun() {
    g_watching = true;
    g_give_up_at = SteadyMs() + kOutputSentLimitMs;
  }
  ~WatchRun() {
    g_watching = false;
    g_give_up_at = 0;
  }
};

bool WatchWhileSending() {
  if (!g_watching && !DoorEnding && Session().DoorActive) {
    const WatchRun run;
    DoorKeyPressed();  // may end the program
    return true;
  }
  // Written by the watch or by the end of the session: one limit for all of it.
  if (g_give_up_at == 0) g_give_up_at = SteadyMs() + kOutputSentLimitMs;
  return SteadyMs() < g_give_up_at;
}

}  // namespace

void InstallSendWatch() { SetTransmitWaitHook(WatchWhileSending); }

std::int64_t SendGivesUpAt() { return g_give_up_at != 0 ? g_give_up_at : std::numeric_limits<std::int64_t>::max(); }

void ResetSendWatch() {
  g_watching = false;
  g_give_up_at = 0;
  SetTransmitWaitHook(nullptr);
}
