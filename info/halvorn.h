// The group's info program: intro, menu, screens, credits.
#pragma once

// The whole run, from the cursor set-up to the credits. Ends normally; the program's exit
// code is always 0.
void HalvornMain();
