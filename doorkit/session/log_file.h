// The log: one line for each event that ends a session abnormally or needs the sysop's
// attention, in the BBS's own log file under RemoteAccess (CONFIG.RA's LogFileName), else in
// TUVO.LOG. Several nodes share the file, so each line goes in with its own append.
//
//   long style:  "> DD-Mmm HH:MM:SS RAnn text"   (month name from the language texts)
//   short style: "> HH:MM:SS  text"              (CONFIG.RA's LogStyleShort)
#pragma once

#include <string>
#include <string_view>

// The line DoorLog appends for text (at most 255 characters kept), with its CR LF. Control
// bytes in the text (ESC from an environment value, ^K in a caller's name) are written in
// caret notation ("^[", "^K"), so that reading the log on a terminal never acts on them.
std::string LogLine(std::string_view text);

// Where the log is: LogFileName, or the whole default path while LogFileName holds the part
// of it that fits its room; before start-up knows either, TUVO.LOG beside the program.
std::string LogPath();

// Appends one line to the log, creating the file when missing. A line that cannot be
// written whole is lost (none is left torn) and the program goes on; the first such loss is
// told on standard error with the file's Linux path and the system's reason (after the
// screen is given back when the sysop has one), so that a log is never lost without a word.
void DoorLog(std::string_view text);
