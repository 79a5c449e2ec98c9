/*
 * Lays each caller into a zero-filled record at fixed offsets and joins the records in the order
 * given.
 */
#include "lastcall_writer.h"

#include <cstdint>

namespace {

constexpr std::size_t kRecordSize = 118;
constexpr std::size_t kNameOffset = 37;      // String of 35 (the name as listed)
constexpr std::size_t kLocationOffset = 73;  // String of 25
constexpr std::size_t kSpeedOffset = 99;     // unsigned 16-bit, 0 for a local logon
constexpr std::size_t kCountOffset = 101;    // signed 32-bit
constexpr std::size_t kTime1Offset = 105;    // String of 5
constexpr std::size_t kTime2Offset = 111;    // String of 5

// The length is not checked here, so text must already fit its field: the location has 74 to 98,
// and the speed starts at 99.
void PutString(std::string& record, std::size_t offset, const std::string& text) {
  record[offset] = static_cast<char>(text.size());
  record.replace(offset + 1, text.size(), text);
}

void PutLittleEndian(std::string& record, std::size_t offset, std::uint32_t value, int bytes) {
  // Low byte first: a speed of 9600, 2580h, becomes 80h 25h.
  for (int i = 0; i < bytes; ++i) record[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string LastCallBytes(const std::vector<LastCaller>& callers) {
  std::string bytes;
  for (const auto& c : callers) {
    std::string record(kRecordSize, '\0');
    PutString(record, kNameOffset, c.name);
    PutString(record, kLocationOffset, c.location);
    PutLittleEndian(record, kSpeedOffset, c.speed, 2);
    // The cast keeps the two's complement bits of a negative count.
    PutLittleEndian(record, kCountOffset, static_cast<std::uint32_t>(c.count), 4);
    PutString(record, kTime1Offset, c.time1);
    PutString(record, kTime2Offset, c.time2);
    bytes += record;
  }
  return bytes;
}
