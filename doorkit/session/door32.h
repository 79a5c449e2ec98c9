// DOOR32.SYS, the drop file of today's boards (Synchronet, Mystic, ENiGMA½, WWIV, Talisman,
// Maximus, EleBBS): a text of eleven lines, CR LF or LF ends, later lines may be missing.
//    1 comm type: 0 local, 1 serial, 2 telnet socket     7 caller's handle
//    2 comm or socket handle (an inherited descriptor)   8 security level
//    3 speed                                             9 minutes left
//    4 board software and version                       10 emulation: 0 ASCII, 1 ANSI,
//    5 caller's record number                               2 AVATAR, 3 RIP, 4 more (ANSI)
//    6 caller's real name                               11 node
// It is taken only on a board that leaves neither CONFIG.RA nor DORNODE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class Door32Comm : std::uint8_t { kLocal = 0, kSerial = 1, kTelnet = 2 };

struct Door32Caller {
  Door32Comm comm = Door32Comm::kLocal;
  int handle = -1;
  std::uint32_t speed = 0;
  std::string real_name;  // cut to 35
  std::string handle_name;  // cut to 35
  std::uint16_t security = 0;
  std::uint16_t time_left = 0;  // minutes, held within 0 to kDoor32MaxMinutes
  bool ansi = true;
  bool avatar = false;
  std::uint8_t node = 1;
};

// A board that writes more minutes than a day and a half has no real limit.
inline constexpr std::uint16_t kDoor32MaxMinutes = 32767;
// A remote caller whose board writes no speed.
inline constexpr std::uint32_t kDoor32RemoteSpeed = 38400;

// The file's bytes as a caller, or the line of the message that says what is wrong with it
// (without the leading "■ ").
struct Door32Result {
  std::optional<Door32Caller> caller;
  std::string problem;
};
Door32Result ParseDoor32(std::string_view bytes);

// The DOOR32.SYS of this run: the file the environment variable DOOR32 names, else
// DOOR32.SYS (any case) in the current directory; empty when there is none.
std::string FindDoor32File();

// Reads Door32File into the caller's record (EXITINFO.BBS is neither read nor written on such
// a board), sets LineNumber and, unless TUVO_FOSSIL names the caller's line itself, the
// line the file names. A file that cannot be read or names no usable caller or handle is
// said on the local screen, and the program ends with errorlevel 0.
void ReadDoor32();
