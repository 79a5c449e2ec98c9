#include "doorkit/console/external_chat.h"

#include "doorkit/console/status_line.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"

bool RunExternalChat() {
  const Text command_line = Session().BbsConfigRecord.ExternalChatCmd();
  if (command_line.empty()) return false;
  DoorRunProgram(command_line.view());
  // What the program read back may have changed the time left the status line shows.
  DoorStatusPage(Session().ExitInfoRecord.StatusPage() + 10);
  return true;
}
