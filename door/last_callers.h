// The board's most recent callers from LASTCALL.BBS (118-byte records, oldest first), drawn
// newest first into the door's picture, one row each from screen row 11.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doorkit/door.h"
#include "platform/bounded_text.h"

inline constexpr std::uint16_t kLastCallRecordSize = kLastCallBytes;
inline constexpr int kLastCallRows = 11;
inline constexpr int kFirstListRow = 11;

using LastCallRecord = LastCallImage;

// The six texts of one list row, each already cut to its width.
struct LastCallListRow {
  BoundedText<20> name;
  BoundedText<15> location;
  BoundedText<8> count;
  BoundedText<5> time1;
  BoundedText<5> time2;
  BoundedText<6> speed;
};

// First columns of the six texts, in the order above.
inline constexpr std::array<int, 6> kListColumns = {3, 26, 46, 55, 64, 73};

// Connection speed of a record; 0 is a local logon.
std::uint16_t RecordSpeed(const LastCallRecord& record);
LastCallListRow BuildListRow(const LastCallRecord& record);
// Each character in its own colour (15, 7, then 8) at its own column of the screen row.
void DrawListRow(const LastCallListRow& row, int screen_row);

// Reads the file and draws up to eleven rows, newest first; with no_local, local logons are
// left out and older records fill their rows. Every failed file operation is a run-time
// error.
void ShowLastCallers(std::string_view path, bool no_local);
