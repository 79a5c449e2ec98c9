// The main menu: seven entries over the menu picture, the selection moved by the arrow keys
// (or a typed "H" and "P"), the rotating lines under it, and the screens it opens.
#pragma once

#include <array>

#include "platform/bounded_text.h"

inline constexpr int kMenuEntries = 7;
inline constexpr int kQuitEntry = 7;

// Entry k (1 to 7) as written from column 58, row 8 + k.
const BoundedText<20>& MenuEntryText(int k);

// The screens of entries 1 to 6, each drawing on the blank screen CloseScreen left and
// ending with CloseScreen. Filled with the program's screens; ResetMainMenu restores them.
using MenuScreen = void (*)();
extern std::array<MenuScreen, kMenuEntries - 1> MenuScreens;

// Runs the menu until Quit is chosen; the screen is then in text mode 3 and cleared.
void RunMainMenu();

void ResetMainMenu();
