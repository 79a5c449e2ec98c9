// The files a RemoteAccess board leaves for a door, for tests: an empty CONFIG.RA and
// MODEM.RA, an EXITINFO.BBS caller record, LASTCALL.BBS records; and the texts of the log the
// door writes.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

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

// One LASTCALL.BBS record (118 bytes): the name, the location and the speed (0: a local
// logon).
inline std::string LastCallRecord(const std::string& name, const std::string& location = {}, unsigned speed = 2400) {
  std::string record(118, '\0');
  const std::string listed = name.substr(0, 35);
  record[37] = static_cast<char>(listed.size());
  record.replace(38, listed.size(), listed);
  const std::string place = location.substr(0, 25);
  record[73] = static_cast<char>(place.size());
  record.replace(74, place.size(), place);
  PutU16(record, 99, speed);
  return record;
}
// LASTCALL.BBS with these callers, oldest first.
inline std::string LastCallFile(const std::vector<std::string>& names, const std::string& location = {}) {
  std::string bytes;
  for (const std::string& name : names) bytes += LastCallRecord(name, location);
  return bytes;
}

// The log's lines without their line ends.
inline std::vector<std::string> LogLines(const std::string& log) {
  std::istringstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}
// What each line says, after "> ", the date, the time and the node tag ("> 05-Mar 09:07:04
// RA01 " in the short style, 23 characters).
inline std::vector<std::string> LogTexts(const std::string& log) {
  std::vector<std::string> texts;
  for (const std::string& line : LogLines(log)) texts.push_back(line.size() > 23 ? line.substr(23) : line);
  return texts;
}

}  // namespace door_files
