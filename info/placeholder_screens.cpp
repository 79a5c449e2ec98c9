#include "info/placeholder_screens.h"

#include "info/screen_effects.h"
#include "platform/keyboard.h"

namespace {

// A blank screen closed by any key; an extended key is taken whole so that its scan code
// does not reach the menu.
void BlankScreenUntilKey() {
  if (LocalReadKey() == 0) LocalReadKey();
  CloseScreen();
}

}  // namespace

void ShowIntro() {
  FadeToBlack();
  SetTextMode();
  SetCursorShape(CursorShape::Hidden);
  // One character only: an arrow key leaves its scan code for the menu.
  LocalReadKey();
  CloseScreen();
}

void ShowLogoScreen() { BlankScreenUntilKey(); }
void ShowMemberList() { BlankScreenUntilKey(); }
void ShowBoardList() { BlankScreenUntilKey(); }
void ShowReleaseList() { BlankScreenUntilKey(); }
void ShowInformationPages() { BlankScreenUntilKey(); }
void ShowApplicationForm() { BlankScreenUntilKey(); }

void AnsiReset() {}

void MusicFadeOut() {}
void MusicStop() {}
void MusicRelease() {}
