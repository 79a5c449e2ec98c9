/*
 * Turns named text values into one binary record. Each name is looked up in a table that gives the
 * value's kind, its place and, for strings, its capacity; the kind then decides how the text is
 * checked and which setter of the record image puts it there. The first unknown name or refused
 * value ends the work, and the finished image is copied out only when no field failed.
 */
#include "exitinfo_writer.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "doorkit/session/exitinfo.h"
#include "platform/cp437.h"

namespace {

enum class Kind { kU8, kU16, kI16, kI32, kBool, kString };

struct Field {
  std::string_view name;
  Kind kind;
  // For a string this is the place of the length byte: UserName at 241 has its text in 242 to 276,
  // and UserLocation follows at 277.
  std::size_t offset;
  std::size_t capacity;  // strings only
};

// The record's fields by offset (numbers little-endian, strings a length byte and bytes).
constexpr Field kFields[] = {
    {"BaudRate", Kind::kU16, 0, 0},          {"TotalCalls", Kind::kI32, 2, 0},
    {"LastCallerName", Kind::kString, 6, 234}, {"UserName", Kind::kString, 241, 35},
    {"UserLocation", Kind::kString, 277, 25}, {"AddressLine1", Kind::kString, 354, 50},
    {"AddressLine2", Kind::kString, 405, 50}, {"AddressLine3", Kind::kString, 456, 50},
    {"UserHandle", Kind::kString, 507, 35},   {"UserComment", Kind::kString, 543, 84},
    {"DataPhone", Kind::kString, 628, 15},    {"VoicePhone", Kind::kString, 644, 15},
    {"LastCallTime", Kind::kString, 660, 5},  {"LastCallDate", Kind::kString, 666, 8},
    {"UserAttr", Kind::kU8, 675, 0},          {"UserAttr2", Kind::kU8, 676, 0},
    {"UserFlagsA", Kind::kU8, 677, 0},        {"UserFlagsB", Kind::kU8, 678, 0},
    {"UserFlagsC", Kind::kU8, 679, 0},        {"UserFlagsD", Kind::kU8, 680, 0},
    {"NetmailCredit", Kind::kI32, 681, 0},    {"MsgsPosted", Kind::kU16, 689, 0},
    {"Security", Kind::kU16, 691, 0},         {"HighRead", Kind::kI32, 693, 0},
    {"TimesCalled", Kind::kI32, 697, 0},      {"UploadCount", Kind::kI32, 701, 0},
    {"DownloadCount", Kind::kI32, 705, 0},    {"UploadKb", Kind::kI32, 709, 0},
    {"DownloadKb", Kind::kI32, 713, 0},       {"MinutesUsed", Kind::kI16, 721, 0},
    {"ScreenLength", Kind::kU16, 723, 0},     {"UserGroup", Kind::kU16, 726, 0},
    {"FirstCallDate", Kind::kString, 1128, 8}, {"BirthDate", Kind::kString, 1137, 8},
    {"ExtraDate", Kind::kString, 1146, 8},    {"LanguageNo", Kind::kU8, 1156, 0},
    {"DateFormat", Kind::kU8, 1157, 0},       {"ForwardName", Kind::kString, 1158, 35},
    {"MsgArea", Kind::kU16, 1194, 0},         {"FileArea", Kind::kU16, 1196, 0},
    {"PersonalCode", Kind::kU8, 1202, 0},     {"EventStatus", Kind::kU8, 1257, 0},
    {"EventTime", Kind::kString, 1258, 5},    {"EventErrorlevel", Kind::kU8, 1264, 0},
    {"TimeLeft", Kind::kU16, 1293, 0},        {"UserRecordNo", Kind::kI16, 1299, 0},
    {"ExtraCount", Kind::kU16, 1303, 0},      {"SpeedLimit", Kind::kU16, 1305, 0},
    {"TimeOfCreation", Kind::kString, 1307, 5}, {"WantsChat", Kind::kBool, 1317, 0},
    {"SysopNext", Kind::kBool, 1972, 0},      {"IemsiSession", Kind::kBool, 1973, 0},
    {"RemoteCapabilities", Kind::kString, 2056, 40}, {"RemoteRequests", Kind::kString, 2097, 40},
    {"RemoteSoftware", Kind::kString, 2138, 124}, {"StatusPage", Kind::kU8, 2263, 0},
};

// A decimal number, or hexadecimal after "0x", within [low, high].
bool ParseNumber(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  // A bare "0x" is too short to count as hexadecimal; it is read as decimal, stops at the x and is
  // refused by the end test below.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const auto result = std::from_chars(first, text.data() + text.size(), value, hex ? 16 : 10);
  // from_chars stops quietly at the first character it cannot use, so the end must be tested too:
  // "12a" would otherwise pass as 12. Empty text fails with an error code.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= low &&
         value <= high;
}

// A break from the switch means the text does not suit the kind and leads to the shared message at
// the end; success and an overlong string return directly. The ranges are checked before the
// casts, so no number is cut down to fit: 256 for a kU8 field is refused, not stored as 0.
bool Store(ExitInfoImage& record, const Field& field, const std::string& value, std::string& error) {
  std::int64_t n = 0;
  switch (field.kind) {
    case Kind::kU8:
      if (!ParseNumber(value, 0, 255, n)) break;
      record.SetU8(field.offset, static_cast<std::uint8_t>(n));
      return true;
    case Kind::kU16:
      if (!ParseNumber(value, 0, 65535, n)) break;
      record.SetU16(field.offset, static_cast<std::uint16_t>(n));
      return true;
    case Kind::kI16:
      if (!ParseNumber(value, -32768, 32767, n)) break;
      record.SetI16(field.offset, static_cast<std::int16_t>(n));
      return true;
    case Kind::kI32:
      if (!ParseNumber(value, INT32_MIN, INT32_MAX, n)) break;
      record.SetI32(field.offset, static_cast<std::int32_t>(n));
      return true;
    case Kind::kBool:
      if (value != "yes" && value != "no") break;
      record.SetBool(field.offset, value == "yes");
      return true;
    case Kind::kString: {
      // The capacity counts code page bytes, so the text is converted before it is measured: an
      // accented letter may take two bytes in UTF-8 and one here.
      const std::string bytes = cp437::FromUtf8Runtime(value);
      if (bytes.size() > field.capacity) {
        error = std::string(field.name) + " longer than " + std::to_string(field.capacity) + " characters";
        return false;
      }
      record.SetStr(field.offset, field.capacity, bytes);
      return true;
    }
  }
  error = std::string(field.name) + " cannot be " + value;
  return false;
}

}  // namespace

bool ExitInfoBytes(const ExitInfoFields& fields, std::string& bytes, std::string& error) {
  ExitInfoImage record;
  // A field given twice is stored twice in the order given, so the later value stands.
  for (const auto& [name, value] : fields) {
    const Field* found = nullptr;
    for (const auto& f : kFields)
      if (f.name == name) found = &f;
    if (found == nullptr) {
      error = "no EXITINFO.BBS field " + name;
      return false;
    }
    if (!Store(record, *found, value, error)) return false;
  }
  bytes.assign(reinterpret_cast<const char*>(record.data()), ExitInfoImage::kSize);
  return true;
}
