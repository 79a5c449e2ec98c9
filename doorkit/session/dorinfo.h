// DORINFO?.DEF, the door information file nearly every BBS leaves for its doors, and the
// node number from RemoteAccess's who-is-on file USERON.BBS.
//
// DORINFO?.DEF is a text of lines; the first twelve count:
//    1 board name          5 speed, a blank, line settings   9 caller's location
//    2 sysop first name    6 chat wish ("1")                10 terminal: 0 plain, 1 ANSI,
//    3 sysop last name     7 caller's first name                2 AVATAR, 3 both
//    4 port "COMn"         8 caller's last name             11 security, 12 minutes left
// Under RemoteAccess it only gives the serial port (and without CONFIG.RA the board's and
// the sysop's names); under another BBS it gives the caller too.
#pragma once

#include <string>

// Reads the file DORINFO names (only while CONFIG.RA was not read; its node is the digit
// in front of ".DEF", or DORNODE), else DorInfo1.Def in the current directory on a
// multi-line board or in BbsDir (node 1). Sets ComPort and LineNumber; fills the caller's
// record when EXITINFO.BBS was not read and BbsName and SysopName when CONFIG.RA was not
// read. Ends the program (errorlevel 0) when the file cannot be opened and EXITINFO.BBS was
// not read either; a read error is a run-time error. Then looks the caller up in
// USERON.BBS.
void ReadDorInfo();

// On a board marked only by DORNODE (no CONFIG.RA, DORINFO unset): "DorInfo<node>.Def" in
// the current directory when it is there (node 1 to 9), else empty. Such a board leaves its
// drop file as DORINFO<node>.DEF beside the door and no EXITINFO.BBS.
std::string DorNodeFile();

// LineNumber := the node of the last record of BbsDir + "UserOn.BBS" whose name is exactly
// the caller's; unchanged when the file cannot be opened or holds no such record.
void LineFromUserOn();
