#include "doorkit/terminal/remote_terminal.h"

#include "doorkit/session/session.h"

std::uint8_t RemoteAttr = 7;
bool AvatarInsertMode = false;

namespace {
// StatusPage is kept in the EXITINFO image so that it travels back to the BBS. Pages 1 to 9
// occupy rows 24 and 25; 10 is off, and a record not yet drawn from (0) counts as off.
constexpr std::size_t kStatusPageOffset = 2263;
}  // namespace

Emulation CallerEmulation() {
  if (Session().AvatarOn) return Emulation::kAvatar;
  if (Session().AnsiOn) return Emulation::kAnsi;
  return Emulation::kPlain;
}

bool CallerHasSequences() { return CallerEmulation() != Emulation::kPlain; }

int DoorLastRow() {
  const std::uint8_t page = Session().ExitInfoRecord.U8(kStatusPageOffset);
  return page >= 1 && page <= 9 ? 23 : 25;
}

void ResetRemoteTerminal() {
  RemoteAttr = 7;
  AvatarInsertMode = false;
}
