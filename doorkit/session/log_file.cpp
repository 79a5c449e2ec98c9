#include "doorkit/session/log_file.h"

#include <string>

#include "doorkit/session/session.h"
#include "doorkit/text/text_helpers.h"
#include "platform/dos.h"

std::string LogLine(std::string_view text) {
  const DoorSession& s = Session();
  std::string line = "> ";
  if (!s.BbsConfigRecord.LogStyleShort()) line += FormatDate(TodayText(), 4).Sub(0, 6).str() + " ";
  line += NowText(true, false).str() + " ";
  if (s.BbsConfigRecord.LogStyleShort())
    line += " ";
  else
    line += "RA" + PadLeft(IntToText(s.LineNumber), 2, '0').str() + " ";
  line += Text(text).str();
  line += "\r\n";
  return line;
}

void DoorLog(std::string_view text) {
  // One write at the end of the file: lines of other nodes never mix into this one, and the
  // log is never cut or emptied.
  (void)DosAppendLine(Session().BbsConfigRecord.LogFileName().view(), LogLine(text));
}
