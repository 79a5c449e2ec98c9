// The files a RemoteAccess board leaves for a door, for tests: an empty CONFIG.RA and
// MODEM.RA and an EXITINFO.BBS caller record.
#pragma once

#include <cstdint>
#include <string>

namespace door_files {

inline constexpr std::size_t kConfigRaSize = 6331;
inline constexpr std::size_t kExitInfoSize = 2363;
inline constexpr std::size_t kModemRaSize = 1159;

// All zero: no break on purge.
inline std::string ModemRa() { return std::string(kModemRaSize, '\0'); }

// All zero but the log file's path (a DOS path; none when empty).
inline std::string ConfigRa(const std::string& log_file = {}) {
  std::string bytes(kConfigRaSize, '\0');
  const std::string path = log_file.substr(0, 60);
  bytes[1410] = static_cast<char>(path.size());
  bytes.replace(1411, path.size(), path);
  return bytes;
}

inline void PutU16(std::string& bytes, std::size_t at, unsigned v) {
  bytes[at] = static_cast<char>(v & 0xFF);
  bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Speed 0 is a local session. ANSI on.
inline std::string ExitInfo(const std::string& user_name = "Sysop", unsigned speed = 0, unsigned time_left = 60) {
  std::string bytes(kExitInfoSize, '\0');
  PutU16(bytes, 0, speed);
  const std::string name = user_name.substr(0, 35);
  bytes[241] = static_cast<char>(name.size());
  bytes.replace(242, name.size(), name);
  bytes[675] = 0x08;
  PutU16(bytes, 1293, time_left);
  return bytes;
}

// TimeLeft and MinutesUsed of a record.
inline unsigned TimeLeftOf(const std::string& bytes) {
  return static_cast<unsigned char>(bytes[1293]) | static_cast<unsigned char>(bytes[1294]) << 8;
}
inline int MinutesUsedOf(const std::string& bytes) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[721]) | static_cast<unsigned char>(bytes[722]) << 8);
}

}  // namespace door_files
