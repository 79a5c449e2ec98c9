/*
 * Makes both configuration files with one routine. ConfigRaBytes and ModemRaBytes differ in the
 * image type and field table they hand to ImageBytes, which finds each name in the table, replaces
 * "{board}" in the value and has Store check it and set it in the image. The image is copied out
 * only after the last field went in, so a fault leaves the caller's bytes as they were.
 */
#include "raconfig_writer.h"

#include <cstdint>
#include <sstream>
#include <string_view>

#include "board_values.h"
#include "doorkit/session/raconfig.h"

namespace {

enum class Kind { kU8, kBool, kString, kWeekTimes };

struct Field {
  std::string_view name;
  Kind kind;
  std::size_t offset;
  std::size_t capacity;  // strings: what the kit reads; week times: each entry
};

// Week times take seven entries of 6 bytes, a length byte and five characters: 595 + 42 = 637,
// where PageEndTimes starts.
constexpr Field kConfigFields[] = {
    {"PageStartTimes", Kind::kWeekTimes, 595, 5}, {"PageEndTimes", Kind::kWeekTimes, 637, 5},
    {"TextFilesDir", Kind::kString, 812, 60},     {"MsgBaseDir", Kind::kString, 995, 60},
    {"SystemDir", Kind::kString, 1056, 60},       {"BbsName", Kind::kString, 1258, 30},
    {"SysopName", Kind::kString, 1374, 35},       {"LogFileName", Kind::kString, 1410, 60},
    {"DirectVideoOn", Kind::kBool, 1475, 0},      {"SnowCheckOn", Kind::kBool, 1476, 0},
    {"StatusFg", Kind::kU8, 1524, 0},             {"StatusBg", Kind::kU8, 1525, 0},
    {"WantsChatFg", Kind::kU8, 1528, 0},          {"WantsChatBg", Kind::kU8, 1529, 0},
    {"MultiLine", Kind::kBool, 1538, 0},          {"LogStyleShort", Kind::kBool, 1547, 0},
    {"ExternalChatCmd", Kind::kString, 2822, 80}, {"ActivityDir", Kind::kString, 3027, 60},
};

constexpr Field kModemFields[] = {
    {"BreakOnPurge", Kind::kBool, 10, 0},
};

// A break leads to the shared message at the end. BoardText gives its own, so the string case
// returns at once.
template <typename Image>
bool Store(Image& image, const Field& field, const std::string& value, std::string& error) {
  std::int64_t n = 0;
  switch (field.kind) {
    case Kind::kU8:
      if (!ParseBoardNumber(value, 0, 255, n)) break;
      image.SetU8(field.offset, static_cast<std::uint8_t>(n));
      return true;
    case Kind::kBool:
      if (value != "yes" && value != "no") break;
      image.SetBool(field.offset, value == "yes");
      return true;
    case Kind::kString: {
      std::string bytes;
      if (!BoardText(value, field.capacity, std::string(field.name), bytes, error)) return false;
      image.SetStr(field.offset, field.capacity, bytes);
      return true;
    }
    case Kind::kWeekTimes: {
      // Seven times, Sunday first, blank-separated.
      std::istringstream in(value);
      std::string time;
      std::size_t day = 0;
      for (; in >> time; ++day) {
        // Too long a time among the seven stops the loop with day below seven, and the value is
        // then refused. Times stored before it do not reach the output, since ImageBytes drops the
        // image on a fault.
        if (day == kWeekdays || time.size() > field.capacity) break;
        image.SetStr(field.offset + 6 * day, field.capacity, time);
      }
      if (day != kWeekdays || in >> time) break;
      return true;
    }
  }
  error = std::string(field.name) + " cannot be " + value;
  return false;
}

// N is deduced from the table, so the same loop serves tables of different lengths.
template <typename Image, std::size_t N>
bool ImageBytes(const Field (&table)[N], const char* file, const BoardFields& fields,
                const std::string& board_dos_dir, std::string& bytes, std::string& error) {
  Image image;
  for (const auto& [name, value] : fields) {
    const Field* found = nullptr;
    for (const Field& f : table)
      if (f.name == name) found = &f;
    if (found == nullptr) {
      error = std::string("no ") + file + " field " + name;
      return false;
    }
    // The directory is put in before the capacity check, so the limit holds for the full path.
    if (!Store(image, *found, WithBoardDir(value, board_dos_dir), error)) return false;
  }
  bytes.assign(reinterpret_cast<const char*>(image.data()), Image::kSize);
  return true;
}

}  // namespace

bool ConfigRaBytes(const BoardFields& fields, const std::string& board_dos_dir, std::string& bytes,
                   std::string& error) {
  return ImageBytes<BbsConfigImage>(kConfigFields, "CONFIG.RA", fields, board_dos_dir, bytes, error);
}

bool ModemRaBytes(const BoardFields& fields, std::string& bytes, std::string& error) {
  // The one modem field takes yes or no, so no directory is needed.
  return ImageBytes<ModemConfigImage>(kModemFields, "MODEM.RA", fields, {}, bytes, error);
}
