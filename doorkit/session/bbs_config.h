// Loading RemoteAccess's configuration: where the BBS lives, CONFIG.RA and MODEM.RA, and the
// local screen options they set.
#pragma once

#include <string_view>

// The settings that stand when CONFIG.RA is not read: the log file TUVO.LOG in log_dir (the
// whole path cut to 60 characters), black on light grey for the status line and light grey
// for the chat-request mark.
void SetConfigDefaults(std::string_view log_dir);

// BbsDir from RA, then CONFIG.RA (here, else in BbsDir) into BbsConfigRecord, after which
// BbsDir is CONFIG.RA's system directory; MODEM.RA the same way into ModemConfigRecord.
// A file that cannot be opened is reported on the standard output and leaves the defaults;
// a read error is a run-time error. Sets the local screen's direct writing and snow checking.
void LoadBbsConfig();
