#include "platform/keyboard.h"

#include <deque>

#include "platform/clock.h"
#include "platform/wait.h"

namespace {
std::deque<std::uint8_t> g_keys;
std::uint8_t g_shift_flags = 0;
}  // namespace

bool LocalKeyPressed() { return !g_keys.empty(); }

std::uint8_t LocalReadKey() {
  while (!LocalKeyPressed()) WaitForInput(MsToNextTick());
  const std::uint8_t key = g_keys.front();
  g_keys.pop_front();
  return key;
}

std::uint8_t ShiftFlags() { return g_shift_flags; }

void PushLocalKeys(std::string_view pc_keys) {
  for (char c : pc_keys) g_keys.push_back(static_cast<std::uint8_t>(c));
}
void SetShiftFlags(std::uint8_t flags) { g_shift_flags = flags; }
void ResetKeyboard() {
  g_keys.clear();
  g_shift_flags = 0;
}
