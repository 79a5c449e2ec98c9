// The sysop's two-line status area at the bottom of the local screen. The page shown is the
// session record's StatusPage (1 to 10; 10 is none).
#pragma once

// n = 1..10: switch to that page; n = 11..20: draw page n - 10 again in full.
void DoorStatusPage(int n);
// Brings the watched fields of the page shown (time left, chat request, clock) up to date;
// writes nothing unless one changed.
void RefreshStatusFields();
