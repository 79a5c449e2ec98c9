#include "doorkit/console/console_socket_offer.h"

#include "doorkit/door.h"
#include "doorkit/session/node_activity.h"
#include "doorkit/session/session.h"
#include "platform/console.h"
#include "platform/console_socket.h"
#include "platform/cp437.h"
#include "platform/dos.h"

namespace {

// Line, caller, speed, activity and minutes left, as the console's listing shows them, in
// UTF-8 for the sysop's terminal. Every CP437 byte becomes its glyph, control bytes too (ESC
// shows as "←", as on the PC's screen), so no field holds a tab, a line end or anything a
// terminal would act on.
std::string Field(std::string_view cp437_text) { return cp437::ToUtf8(cp437_text); }

std::string NodeStatus() {
  const DoorSession& s = Session();
  const ExitInfoImage& rec = s.ExitInfoRecord;
  return std::to_string(s.LineNumber) + "\t" + Field(rec.UserName().view()) + "\t" +
         std::to_string(rec.BaudRate()) + "\t" + Field(CurrentActivity()) + "\t" +
         std::to_string(rec.TimeLeft());
}

void LogNotice(std::string_view notice) { DoorLog(notice); }

std::string NodeDirectory() {
  const DoorSession& s = Session();
  const Text dir = s.BbsConfigRecord.ActivityDir();
  const Text where = dir.empty() ? s.BbsDir : dir;
  if (where.empty()) return {};
  std::string host = HostPath(where.view());
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

}  // namespace

std::string DefaultConsoleSocketPath() {
  return ConsoleSocketDir(NodeDirectory()) + "/node" + std::to_string(Session().LineNumber) + ".sock";
}

void OfferConsoleSocket() {
  if (ConsoleTargetFromEnv() != ConsoleTarget::kSocket || ConsoleSocketServing()) return;
  SetConsoleStatusProvider(NodeStatus);
  SetConsoleNoticeHook(LogNotice);
  std::string path = ConsoleSocketPathFromEnv();
  std::string error;
  bool ready = true;
  if (path.empty()) {
    path = DefaultConsoleSocketPath();
    ready = EnsurePrivateDirectory(path.substr(0, path.rfind('/')), error);
  }
  if (ready) ready = ConsoleSocketStart(path, error);
  if (!ready) DoorLog("Console: " + error + "; running without one.");
}

void WithdrawConsoleSocket() { ConsoleSocketStop(); }
