#include "doorkit/console/garbage.h"

#include <optional>
#include <random>

namespace {

std::optional<std::mt19937> g_noise;

std::mt19937& Noise() {
  if (!g_noise) g_noise.emplace(std::random_device{}());
  return *g_noise;
}

int Draw() { return std::uniform_int_distribution<int>(0, 254)(Noise()); }

// ^A ^F ^K ^L ^Q ^S ^V ^W ^Y ^Z and the backtick: codes of the door output, AVATAR
// commands or flow control on the caller's side.
bool IsCommandByte(int b) {
  switch (b) {
    case 1: case 6: case 11: case 12: case 17: case 19: case 22: case 23: case 25: case 26:
    case 96:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string GarbageText() {
  std::string noise;
  while (noise.size() < kGarbageLength) {
    int b = Draw();
    // Drawn again up to twice while above 32, so that control characters come often.
    for (int again = 0; again < 2 && b > 32; ++again) b = Draw();
    if (IsCommandByte(b)) continue;
    noise += static_cast<char>(b);
  }
  return noise;
}

void SeedGarbage(std::uint32_t seed) { g_noise.emplace(seed); }

void ResetGarbage() { g_noise.reset(); }
