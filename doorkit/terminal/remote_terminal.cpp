#include "doorkit/terminal/remote_terminal.h"

#include "doorkit/session/session.h"

bool AvatarInsertMode = false;

Emulation CallerEmulation() {
  if (Session().AvatarOn) return Emulation::kAvatar;
  if (Session().AnsiOn) return Emulation::kAnsi;
  return Emulation::kPlain;
}

bool CallerHasSequences() { return CallerEmulation() != Emulation::kPlain; }

int DoorLastRow() {
  // Pages 1 to 9 occupy rows 24 and 25; 10 is off, and a record that no page was drawn
  // from yet (0) counts as off.
  const std::uint8_t page = Session().ExitInfoRecord.StatusPage();
  return page >= 1 && page <= 9 ? 23 : 25;
}

void ResetRemoteTerminal() { AvatarInsertMode = false; }
