// The texts of the sysop's status pages: for each page, what its two lines (screen lines 24
// and 25) say about the caller, the system or the keys. Pages 1 to 9; page 10 (the area
// switched off) has two empty lines.
#pragma once

#include "platform/bounded_text.h"

struct StatusLines {
  Text first;   // screen line 24
  Text second;  // screen line 25
};

StatusLines StatusPageLines(int page);

// The fixed texts of page 6.
inline constexpr const char* kStatusKitName = "Tuvo door kit v3.00";
inline constexpr const char* kStatusKitHelp = "F9 shows the sysop's keys, F10 hides this area";

// Page 1's minutes field: time left and " mins ", 10 characters, at screen column 23 of line 25.
inline constexpr int kMinutesFieldColumn = 22;  // 0-based
Text MinutesField(int time_left);
// Page 4's clock, "[Time:hh:mm]", at screen column 68 of line 24.
inline constexpr int kClockColumn = 67;  // 0-based
Text ClockField();
// The chat request tag on page 1, at screen column 57 of line 25.
inline constexpr int kWantsChatColumn = 56;  // 0-based
inline constexpr const char* kWantsChatTag = "[WANTS CHAT]";
