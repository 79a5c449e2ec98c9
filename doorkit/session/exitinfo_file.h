// Reading and writing back EXITINFO.BBS, the RemoteAccess drop file behind ExitInfoRecord.
#pragma once

#include <string>

// The directory both operations use: the current one ("") under a multi-line RemoteAccess
// (MultiLine in CONFIG.RA), else BbsDir.
std::string ExitInfoDir();

// Fills ExitInfoRecord from EXITINFO.BBS, unless DORINFO names another drop file. Ends the
// program (errorlevel 0) when the file cannot be opened; a read error is a run-time error.
void ReadExitInfo();

// Writes ExitInfoRecord back over the first 2363 bytes of EXITINFO.BBS, when the session
// came from that file and a caller name is known. Ends the program (errorlevel 0) when the
// file cannot be opened; a write error is a run-time error.
void WriteExitInfo();
