/*
 * Maps a session's speed to the offset of its 16-bit value in a LIMITS.RA record.
 */
#include "doorkit/session/raconfig.h"

#include <array>

std::size_t LimitsRecordImage::SpeedValueAt(std::uint16_t baud_rate) {
  static constexpr std::array<std::uint16_t, 10> kSpeeds = {300,  1200,  2400,  4800,  7200,
                                                            9600, 12000, 14400, 16800, 19200};
  if (baud_rate == 0) return kLocalAt;
  // The table's order is the record's order: 300 is at offset 4, 1200 at 6, 19200 at 22.
  for (std::size_t i = 0; i < kSpeeds.size(); ++i)
    if (kSpeeds[i] == baud_rate) return 4 + 2 * i;
  return kOtherSpeedAt;
}
