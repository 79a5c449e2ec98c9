// The caller's language texts: every text the kit shows to the caller in the course of its
// own work is a numbered text of the caller's language. The language is a record of
// RemoteAccess's LANGUAGE.RA; its texts come from the record's .RAL file, which stays open
// from the choice of the language to the end of the session, and each text is read from it
// when asked. Numbers the file lacks or leaves empty fall back to the built-in English texts.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"

// The .RAL file tried when the caller's language and language 1 cannot be used.
inline constexpr const char* kDefaultRalFile = "ENGLISH.RAL";

// Loads record n (from 1) of LANGUAGE.RA (here, else in BbsDir) into LanguageRecord; true
// when the record exists and its .RAL file can be opened. A read error is a run-time error.
bool OpenLanguage(std::uint8_t n);

// Chooses the session's language: the caller's LanguageNo (0 counts as 1), else language 1,
// else ENGLISH.RAL in the current directory (LanguageNo 0, language "Default"), else none
// (built-in texts only, with a warning on the screen and in the log). Each step down is
// announced on the standard output with a one-second pause. Opens the chosen .RAL file.
void SelectLanguage();

// Closes the .RAL file, if one is open; from then on every text is a built-in one.
void CloseLanguage();

// Text number n of the caller's language; empty for a number without a text. A text that
// cannot be read from the open .RAL file is empty. Never fails.
Text DoorLangText(std::uint16_t n);

// The name of a weekday (0 = Sunday, as the DOS date call gives it): texts 251 (Sunday) to
// 257 (Saturday), where the language files and the built-in texts keep them.
inline constexpr std::uint16_t kFirstWeekdayText = 251;
Text WeekdayText(std::uint8_t weekday);
