// First form of the status area: the pages are not drawn yet; the page number is kept so
// that the watch and the hot keys can ask for redraws already.
#include "doorkit/console/status_line.h"

#include "doorkit/session/session.h"

void DoorStatusPage(int n) {
  if (n >= 1 && n <= 20) Session().ExitInfoRecord.SetStatusPage(static_cast<std::uint8_t>(n > 10 ? n - 10 : n));
}

void RefreshStatusFields() {}
