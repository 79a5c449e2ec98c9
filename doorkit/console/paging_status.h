// The sysop's paging setting, shared with the BBS and the other nodes in PAGESTAT.RA in the
// BBS directory (one line: 1 = during the paging hours, 2 = off, 3 = on), and whether
// paging is on now.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kPagingHours = 1;
inline constexpr std::uint8_t kPagingOff = 2;
inline constexpr std::uint8_t kPagingOn = 3;

// The stored setting (the low byte of the number on the first line); 1 when the file
// cannot be opened or its first line is no number. A read error ends the program with a
// run-time error.
std::uint8_t ReadPagingStatus();
// Creates or overwrites the file with the number and CR LF; a failure ends the program
// with a run-time error.
void WritePagingStatus(std::uint8_t status);
// On during today's paging hours of CONFIG.RA (times compared as "hh:mm" texts; a start
// not before the end means hours across midnight), or always or never as set. A stored
// value other than 1, 2 or 3 counts as off.
bool PagingIsOn();
