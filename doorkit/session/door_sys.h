// DOOR.SYS, the 52-line drop file of GAP that nearly every board still writes (the first 31
// lines in older boards). The kit reads:
//    1 comm port, "COM1:" ... ("COM0:" local)    15 security level
//    2 speed                                     19 minutes left this call
//    4 node                                      20 graphics: GR (ANSI), RIP, NG, 7E
//   10 caller's full name                        21 page length
//   11 calling from                              36 alias
// Line 14 is the caller's password: it is never read. The file names no socket: a board
// that runs its doors on their standard input and output writes COM0: (or a COM port) and a
// speed, and the line is then found as drop_file_line.h says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct DoorSysCaller {
  std::uint8_t com_port = 0;  // 0: none
  std::uint32_t speed = 0;    // 0: local
  std::uint8_t node = 1;
  std::string name;      // cut to 35
  std::string location;  // cut to 25
  std::string alias;     // cut to 35
  std::uint16_t security = 0;
  std::uint16_t time_left = 0;  // minutes, held within 0 to 32767
  bool ansi = true;
  std::uint16_t screen_length = 23;
};

struct DoorSysResult {
  std::optional<DoorSysCaller> caller;
  std::string problem;  // the message without "■ "
};
DoorSysResult ParseDoorSys(std::string_view bytes);

// Reads DoorSysFile into the caller's record (EXITINFO.BBS is neither read nor written), sets
// LineNumber, the COM port and, unless TUVO_FOSSIL or a passed socket names the line, the
// caller on standard input and output when the file names no port of its own. A file that
// cannot be read or names no caller is said where the sysop looks and the program ends with
// errorlevel 0.
void ReadDoorSys();
// Before the sysop's screen is opened: the line the file gives (see PlanDoor32Line).
void PlanDoorSysLine(const std::string& path);
