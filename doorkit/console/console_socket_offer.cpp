#include "doorkit/console/console_socket_offer.h"

#include "doorkit/door.h"
#include "doorkit/session/node_activity.h"
#include "doorkit/session/session.h"
#include "platform/console.h"
#include "platform/console_socket.h"
#include "platform/dos.h"

namespace {

// Line, caller, speed, activity and minutes left, as the console's listing shows them. Tabs
// separate the fields, so none may hold one.
std::string Field(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

std::string NodeStatus() {
  const DoorSession& s = Session();
  const ExitInfoImage& rec = s.ExitInfoRecord;
  return std::to_string(s.LineNumber) + "\t" + Field(rec.UserName().str()) + "\t" +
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
