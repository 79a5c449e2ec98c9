/*
 * Wraps the installed clock so that each wait first passes time on it and then delivers one turn,
 * its look before its keys; a wait with no turn left drops the carrier.
 */
#include "testing/key_turns.h"

#include <deque>

#include "platform/clock.h"
#include "testing/scripted_keys.h"
#include "testing/serial_loopback.h"

namespace {

class TurnSource : public TimeSource {
 public:
  TimeSource* clock = nullptr;
  std::deque<KeyTurn> turns;

  DosDate Date() const override { return clock->Date(); }
  std::int64_t MsSinceMidnight() const override { return clock->MsSinceMidnight(); }
  std::int64_t SteadyMs() const override { return clock->SteadyMs(); }
  void Pass(std::int64_t ms) override {
    clock->Pass(ms);
    if (turns.empty()) {
      LoopbackSetCarrier(false);
      return;
    }
    const KeyTurn turn = turns.front();
    // Taken off before look runs, so a wait made inside it gets the next turn.
    turns.pop_front();
    if (turn.look != nullptr) turn.look();
    if (turn.sysop)
      PushLocalKeys(turn.keys);
    else
      LoopbackReceive(turn.keys);
  }
};

TurnSource g_source;

}  // namespace

void UseKeyTurns(std::vector<KeyTurn> turns) {
  // Called again while installed, the clock stays: g_source as its own clock would call itself
  // without end.
  if (InstalledTimeSource() != &g_source) g_source.clock = InstalledTimeSource();
  g_source.turns.assign(turns.begin(), turns.end());
  SetTimeSource(&g_source);
}

void ResetKeyTurns() {
  if (InstalledTimeSource() == &g_source) SetTimeSource(g_source.clock);
  g_source.turns.clear();
  g_source.clock = nullptr;
}
