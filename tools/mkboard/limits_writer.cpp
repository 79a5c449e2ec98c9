/*
 * Checks and converts the fields of each statement, then puts them into a record image and appends
 * it to the output.
 */
#include "limits_writer.h"

#include <cstdint>

#include "board_values.h"
#include "doorkit/session/raconfig.h"

bool LimitsRaBytes(const std::vector<std::vector<std::string>>& limits, std::string& bytes,
                   std::string& error) {
  bytes.clear();
  for (const std::vector<std::string>& fields : limits) {
    // Fourteen is the level, the minutes and twelve values; the check also makes numbers[0] and
    // numbers[1] certain to exist below.
    if (fields.size() != 2 && fields.size() != 3 && fields.size() != 14) {
      error = "limit needs level | minutes, with one value or twelve values per speed";
      return false;
    }
    std::vector<std::uint16_t> numbers;
    for (const std::string& field : fields) {
      std::int64_t n = 0;
      if (!ParseBoardNumber(field, 0, 65535, n)) {
        error = "limit value is not 0-65535: " + field;
        return false;
      }
      numbers.push_back(static_cast<std::uint16_t>(n));
    }
    LimitsRecordImage record;
    record.SetLevel(numbers[0]);
    record.SetMinutesPerDay(numbers[1]);
    for (std::size_t i = 0; i < 12; ++i) {  // offsets 4 to 26
      // One value is repeated for all twelve places, and none leaves them zero; with twelve, i =
      // 11 takes numbers[13] to offset 26.
      const std::uint16_t v = numbers.size() == 3 ? numbers[2] : numbers.size() == 14 ? numbers[2 + i] : 0;
      record.SetU16(4 + 2 * i, v);
    }
    bytes.append(reinterpret_cast<const char*>(record.data()), LimitsRecordImage::kSize);
  }
  return true;
}
