// The sysop's two-line status area at the bottom of the local screen, written straight into
// video memory and never sent to the caller. The page shown is the session record's
// StatusPage (1 to 9; 10 is none). While a page is shown the caller's part of the local
// screen is the window of lines 1 to 23.
#pragma once

#include <cstdint>

// n = 1..10: switch to that page (nothing when it is already shown); n = 11..20: draw page
// n - 10 in full even when it is shown. Other values do nothing.
void DoorStatusPage(int n);
// Brings the watched fields of the page shown up to date: page 1's minutes and chat
// request, page 4's clock (once a minute). Writes nothing unless one changed.
void RefreshStatusFields();

// Whether a page (1 to 9) is shown, so that lines 24 and 25 belong to the area.
bool StatusAreaShown();
// Counts every write into lines 24 and 25 by the area (a page drawn, the lines blanked, a
// field refreshed): a prompt standing on those lines sees that it has to be drawn again.
std::uint32_t StatusAreaWrites();

// The attribute of the status area (StatusFg and StatusBg of CONFIG.RA), and that of the
// "[WANTS CHAT]" tag, with blink.
std::uint8_t StatusColour();
std::uint8_t WantsChatColour();

// Nothing remembered of what page 1 and page 4 showed.
void ResetStatusLine();
