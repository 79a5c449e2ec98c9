#include "doorkit/session/log_file.h"

#include <cstring>
#include <string>

#include "doorkit/session/date_format.h"
#include "doorkit/session/door_data_dir.h"
#include "doorkit/session/session.h"
#include "doorkit/text/text_helpers.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "platform/standard_error.h"
#include "platform/visible_text.h"

std::string LogLine(std::string_view text) {
  const DoorSession& s = Session();
  std::string line = "> ";
  if (!s.BbsConfigRecord.LogStyleShort()) line += FormatDate(TodayText(), 4).Sub(0, 6).str() + " ";
  line += NowText(true, false).str() + " ";
  if (s.BbsConfigRecord.LogStyleShort())
    line += " ";
  else
    line += "RA" + PadLeft(IntToText(s.LineNumber), 2, '0').str() + " ";
  // Names and settings from outside may hold ESC or BEL: in the log they show, never act.
  line += Text(VisibleControlBytes(text)).str();
  line += "\r\n";
  return line;
}

namespace {

// CONFIG.RA's room for LogFileName.
constexpr std::size_t kLogFileNameRoom = 60;

// True while LogFileName still holds what start-up stored of its default path: the path
// itself is then the whole one (anything that replaced LogFileName since wins).
bool StillTheDefault(const std::string& whole, std::string_view stored) {
  return !stored.empty() && whole.starts_with(stored) &&
         (stored.size() == whole.size() || stored.size() == kLogFileNameRoom);
}

void ReportLostLog(const std::string& path, int system_error) {
  DoorSession& s = Session();
  if (s.LogFailureReported) return;
  s.LogFailureReported = true;
  TellSysopOnStandardError("cannot write the log " + VisibleControlBytes(HostPath(path)) + ": " +
                           std::strerror(system_error) + "; its lines are lost");
}

}  // namespace

std::string LogPath() {
  const DoorSession& s = Session();
  const Text stored = s.BbsConfigRecord.LogFileName();
  if (StillTheDefault(s.LogPath, stored.view())) return s.LogPath;
  if (!stored.empty()) return stored.str();
  return DefaultLogDir() + "TUVO.LOG";
}

void DoorLog(std::string_view text) {
  // One write at the end of the file: lines of other nodes never mix into this one, and the
  // log is never cut or emptied.
  const std::string path = LogPath();
  int system_error = 0;
  if (DosAppendLine(path, LogLine(text), &system_error) != kDosOk) ReportLostLog(path, system_error);
}
