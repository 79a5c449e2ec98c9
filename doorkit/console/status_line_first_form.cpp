// First form of the status area: the pages are not drawn yet; the page number is kept so
// that the watch and the hot keys can ask for redraws already.
#include "doorkit/console/status_line.h"

std::uint8_t StatusPage = 1;

void DoorStatusPage(int n) {
  if (n >= 1 && n <= 10) StatusPage = static_cast<std::uint8_t>(n);
  if (n >= 11 && n <= 20) StatusPage = static_cast<std::uint8_t>(n - 10);
}

void RefreshStatusFields() {}
