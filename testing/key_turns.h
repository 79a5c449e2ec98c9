// Keys of both keyboards in turns, for tests of screens that read from both sides. The door
// serves the sysop's keys before the caller's, so keys queued at once would not interleave;
// here each turn is delivered when the program next waits for input, that is once every key
// before it has been read. When the turns run out the caller's carrier drops, so that a
// screen that failed to end cannot wait for ever.
#pragma once

#include <string>
#include <vector>

struct KeyTurn {
  bool sysop;        // the sysop's keyboard (PC key bytes) or the caller's line (bytes)
  std::string keys;
  void (*look)() = nullptr;  // runs when the turn comes, before its keys: the screen as it is
};

// Runs on the settable clock (UseTestClock first) and the serial loopback.
void UseKeyTurns(std::vector<KeyTurn> turns);
// No turns; the clock as it was.
void ResetKeyTurns();
