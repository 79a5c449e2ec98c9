/*
 * Packs name and node pairs into fixed-size records, in input order; the first bad entry stops the
 * run, with the reason in error and earlier records still in bytes.
 */
#include "useron_writer.h"

#include <cstdint>

#include "board_values.h"

namespace {
constexpr std::size_t kRecordSize = 214;
constexpr std::size_t kNameAt = 0;  // String of 35
constexpr std::size_t kNodeAt = 72;
}  // namespace

bool UserOnBytes(const std::vector<std::vector<std::string>>& entries, std::string& bytes,
                 std::string& error) {
  bytes.clear();
  for (const std::vector<std::string>& f : entries) {
    std::string name;
    std::int64_t node = 0;
    if (f.size() != 2) {
      error = "useron needs name | node";
      return false;
    }
    if (!BoardText(f[0], 35, "useron name", name, error)) return false;
    if (!ParseBoardNumber(f[1], 0, 255, node)) {
      error = "useron node is not 0-255: " + f[1];
      return false;
    }
    std::string record(kRecordSize, '\0');
    // Length byte first, then the characters: "Ann" puts 3 at offset 0 and its text at 1 to 3; the
    // rest stays zero.
    record[kNameAt] = static_cast<char>(name.size());
    record.replace(kNameAt + 1, name.size(), name);
    record[kNodeAt] = static_cast<char>(node);
    bytes += record;
  }
  return true;
}
