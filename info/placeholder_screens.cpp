#include "info/placeholder_screens.h"

#include "info/screen_effects.h"
#include "platform/keyboard.h"

void ShowIntro() {
  FadeToBlack();
  SetTextMode();
  SetCursorShape(CursorShape::Hidden);
  // One character only: an arrow key leaves its scan code for the menu.
  LocalReadKey();
  CloseScreen();
}

void MusicFadeOut() {}
void MusicStop() {}
void MusicRelease() {}
