/*
 * Builds the user-on records from the useron statements, one for each entry in order, checking the
 * fields that ParseBoardDescription only split.
 */
#include "useron_writer.h"

#include <cstdint>

#include "board_values.h"
#include "doorkit/session/useron_image.h"

bool UserOnBytes(const std::vector<std::vector<std::string>>& entries, std::string& bytes,
                 std::string& error) {
  // After a fault in the third entry bytes still holds the first two records, so use it only when
  // true is returned.
  bytes.clear();
  for (const std::vector<std::string>& f : entries) {
    std::string name;
    std::int64_t node = 0;
    if (f.size() != 2) {
      error = "useron needs name | node";
      return false;
    }
    if (!BoardText(f[0], kUserOnNameWidth, "useron name", name, error)) return false;
    if (!ParseBoardNumber(f[1], 0, 255, node)) {
      error = "useron node is not 0-255: " + f[1];
      return false;
    }
    UserOnImage record;
    record.SetName(name);
    record.SetNode(static_cast<std::uint8_t>(node));
    bytes.append(reinterpret_cast<const char*>(record.data()), kUserOnBytes);
  }
  return true;
}
