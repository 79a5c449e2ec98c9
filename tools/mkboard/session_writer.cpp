/*
 * Builds a zero-filled configuration file and a caller record with four fields set at fixed
 * offsets; the rest stays zero.
 */
#include "session_writer.h"

namespace {

// Low byte first; bits above the sixteenth are dropped.
void PutU16(std::string& bytes, std::size_t at, unsigned v) {
  bytes[at] = static_cast<char>(v & 0xFF);
  bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace

std::string ConfigRaBytes() { return std::string(kConfigRaSize, '\0'); }

std::string ExitInfoBytes(const std::string& user_name, unsigned speed, unsigned time_left) {
  std::string bytes(kExitInfoSize, '\0');
  PutU16(bytes, 0, speed);                               // BaudRate
  // Cut so that the name ends at 276 at the latest, before the next field.
  const std::string name = user_name.substr(0, 35);      // UserName, String of 35
  bytes[241] = static_cast<char>(name.size());
  bytes.replace(242, name.size(), name);
  bytes[675] = 0x08;                                     // UserAttr: ANSI
  PutU16(bytes, 1293, time_left);                        // TimeLeft
  return bytes;
}
