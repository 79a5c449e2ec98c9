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

#include "doorkit/session/drop_file.h"
#include "doorkit/session/drop_file_line.h"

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
// DOOR32.SYS in any case in the current directory (the newest of several spellings).
FoundDropFile FindDoor32File();

// The line the caller is on, as the file names it checked against the door's standard files
// (doorkit/session/drop_file_line.h).
LineChoice Door32LineChoice(const Door32Caller& caller);

// Before the sysop's screen is opened: the line the file at path gives, as the serial
// driver's default channel, so that the screen is never drawn on the caller's line. Says
// nothing; ReadDoor32 reads the file again and tells what is wrong with it.
void PlanDoor32Line(const std::string& path);

// Reads Door32File into the caller's record (EXITINFO.BBS is neither read nor written on such
// a board), sets LineNumber and, unless TUVO_FOSSIL or a passed socket names the caller's
// line, the line the file names. A file that cannot be read or names no usable caller or
// line is said where the sysop looks (startup_message.h), and the program ends with
// errorlevel 0.
void ReadDoor32();
