/*
 * Sorts the values into twelve slots by their line number, so statements may come in any order,
 * and then joins the slots.
 */
#include "dorinfo_writer.h"

#include <array>
#include <cstdint>

#include "board_values.h"

bool DorInfoBytes(const std::vector<std::pair<std::string, std::string>>& lines, std::string& bytes,
                  std::string& error) {
  std::array<std::string, 12> text;
  for (const auto& [number, value] : lines) {
    std::int64_t n = 0;
    if (!ParseBoardNumber(number, 1, 12, n)) {
      error = "dorinfo line is not 1-12: " + number;
      return false;
    }
    if (!BoardText(value, 80, "dorinfo line " + number, text[static_cast<std::size_t>(n - 1)], error))
      return false;
  }
  // Reached only when no value was refused, so a fault leaves the caller's bytes alone.
  bytes.clear();
  for (const std::string& line : text) bytes += line + "\r\n";
  return true;
}
