#include "doorkit/session/log_file.h"

#include <string>

#include "doorkit/session/date_format.h"
#include "doorkit/session/door_data_dir.h"
#include "doorkit/session/session.h"
#include "doorkit/text/text_helpers.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "platform/standard_error.h"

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

namespace {

// CONFIG.RA's room for LogFileName.
constexpr std::size_t kLogFileNameRoom = 60;

// True while LogFileName still holds what start-up stored of its default path: the path
// itself is then the whole one (anything that replaced LogFileName since wins).
bool StillTheDefault(const std::string& whole, std::string_view stored) {
  return !stored.empty() && whole.starts_with(stored) &&
         (stored.size() == whole.size() || stored.size() == kLogFileNameRoom);
}

void ReportLostLog(const std::string& path, int error) {
  DoorSession& s = Session();
  if (s.LogFailureReported) return;
  s.LogFailureReported = true;
  // The sysop looks for the file by its Linux path.
  TellSysopOnStandardError("cannot write the log " + HostPath(path) + " (DOS error " +
                         std::to_string(error) + "); its lines are lost");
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
  if (const int error = DosAppendLine(path, LogLine(text)); error != kDosOk) ReportLostLog(path, error);
}
