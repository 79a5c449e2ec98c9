#include "info/halvorn.h"

#include "info/credits.h"
#include "info/main_menu.h"
#include "info/marquee.h"
#include "info/placeholder_screens.h"
#include "info/screen_effects.h"
#include "platform/runtime.h"

void HalvornMain() {
  // The music must not play on after any end of the program, a signal included.
  AddExitProc([] { MusicStop(); });
  DetectCursorShapes();
  AnsiReset();
  ShowIntro();
  SetCursorShape(CursorShape::Hidden);
  SetMarqueeStart();
  RunMainMenu();
  MusicFadeOut();
  ShowCredits();
  MusicStop();
  MusicRelease();
}
