#include "info/halvorn.h"

#include "info/ansi_interpreter.h"
#include "info/credits.h"
#include "info/intro.h"
#include "info/main_menu.h"
#include "info/marquee.h"
#include "info/screen_effects.h"
#include "platform/music_player.h"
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
