// First forms of the board's files: BBS detection, DORINFO's COM port, the configuration
// directory, the log in its long style, and the language and activity files left out.
// They do the least the session's start and end need.
#include <string>

#include "doorkit/door.h"
#include "doorkit/session/activity.h"
#include "doorkit/session/bbs_detect.h"
#include "doorkit/session/dorinfo.h"
#include "doorkit/session/language.h"
#include "doorkit/session/log.h"
#include "doorkit/session/raconfig.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/helpers.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/runtime.h"

void DetectBbs() {
  DoorSession& s = Session();
  if (FindHereOrEnvDir("Config.RA", "RA")) {
    s.BbsIsRa = true;
    return;
  }
  if (!GetEnv("DORNODE").empty()) {
    s.BbsIsRa = false;
    return;
  }
  TextWriteLn(StdOutput, CP437("■ NO BBS SYSTEM DETECTED. Halting!"));
  TextWrite(StdOutput, "\a\a\a");
  Halt(0);
}

void LoadBbsConfig() { Session().BbsDir = WithBackslash(Text(GetEnv("RA"))); }

void ApplyLimits() {}

// Only line 4 (COMn) matters here: the caller's data comes from EXITINFO.BBS.
void ReadDorInfo() {
  DoorSession& s = Session();
  s.ComPort = 0;
  s.LineNumber = 1;
  const std::string named = GetEnv("DORINFO");
  TextRec f;
  AssignText(f, named.empty() ? s.BbsDir.str() + "DorInfo1.Def" : named);
  if (TextReset(f) != 0) {
    if (s.ExitInfoLoaded) return;
    TextWriteLn(StdOutput, CP437("■ Error opening DORINFO?.DEF!"));
    TextWriteLn(StdOutput, CP437("■ Tuvo requires either EXITINFO.BBS (RA) or DORINFO?.DEF!"));
    TextWrite(StdOutput, "\a\a\a");
    Halt(0);
  }
  std::string line;
  for (int n = 1; n <= 4 && !TextEof(f); ++n) line = TextReadLn(f);
  TextClose(f);
  if (line.size() >= 4 && line[3] >= '0' && line[3] <= '9') s.ComPort = static_cast<std::uint8_t>(line[3] - '0');
}

void SelectLanguage() {}
void CloseLanguage() {}

// "> DD-Mmm HH:MM:SS RAnn text", appended to TUVO.LOG in the program directory.
void DoorLog(std::string_view text) {
  const DoorSession& s = Session();
  const std::string node = (s.LineNumber < 10 ? "0" : "") + std::to_string(s.LineNumber);
  const std::string line = "> " + FormatDate(TodayText(), 4).Sub(0, 6).str() + " " +
                           NowText(true, false).str() + " RA" + node + " " + std::string(text);
  TextRec f;
  const Text configured = s.BbsConfigRecord.Str(1410, 60);  // LogFileName
  AssignText(f, configured.empty() ? s.ProgramDir.str() + "TUVO.LOG" : configured.str());
  if (TextAppend(f) != 0 && TextRewrite(f) != 0) return;
  try {
    TextWriteLn(f, line);
  } catch (...) {
    // a line that cannot be written is lost; the log never stops the door
  }
  TextClose(f);
}

void DoorSetActivity(std::string_view) {}
void ClearActivity() {}
