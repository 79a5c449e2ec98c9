/*
 * Alternates between choosing an entry and running its screen until Quit is chosen. Each visit
 * redraws the picture and entries, because confirming a choice closes the menu's screen; the
 * selection therefore starts at entry 1 again. While no key is waiting, the marquee keeps running
 * and sets the pace.
 */
#include "info/main_menu.h"

#include "info/application_form.h"
#include "info/key_hints.h"
#include "info/list_screens.h"
#include "info/logo_screen.h"
#include "info/marquee.h"
#include "info/screen_effects.h"
#include "info/screen_image.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

const std::array<BoundedText<20>, kMenuEntries> kEntries = {
    CP437(".:.....L0G0......:."), CP437("DÆ' 1996 Zuv STAFF"),  CP437(".:0UR KεWL B0ARDS:."),
    CP437(".:.0UR.RεLεÆSεS..:."), CP437(".:.....iNF0......:."), CP437(".:...ÆPPLY.Zuv...:."),
    CP437(".:.....QUiT......:."),
};

// In the order of kEntries; Quit, the last entry, has no screen here.
constexpr std::array<MenuScreen, kMenuEntries - 1> kDefaultScreens = {
    ShowLogoScreen,        ShowMemberList,     ShowBoardList,
    ShowReleaseList,       ShowInformationPages, ShowApplicationForm,
};

constexpr int kEntryColumn = 58;
constexpr int kEntryColour = 0x03;     // cyan on black
constexpr int kSelectedColour = 0x78;  // dark grey on light grey
// The arrow keys' scan codes, which also arrive typed as "P" and "H".
constexpr std::uint8_t kKeyDown = 0x50;
constexpr std::uint8_t kKeyUp = 0x48;
constexpr std::uint8_t kKeyEnter = 0x0D;

void WriteEntry(int k, std::uint8_t attr) {
  // Sets foreground and background together; entry 1 lands on row 9, entry 7 on row 15.
  TextAttr = attr;
  LocalGotoXY(kEntryColumn, 8 + k);
  LocalWrite(MenuEntryText(k));
}

// One visit of the menu: returns the entry chosen with Enter.
int ChooseEntry() {
  ShowScreenImage(kMenuPicture);
  for (int k = 1; k <= kMenuEntries; ++k) WriteEntry(k, kEntryColour);
  int selection = 1;
  std::uint8_t key = 0;
  do {
    WriteEntry(selection, kSelectedColour);
    // Returns once a key is waiting, so the read below does not block. An arrow key takes two
    // rounds: its leading NUL changes nothing, then its scan code moves the selection.
    ShowMarquee();
    key = LocalReadKey();
    if (key == kKeyDown) FlashKeyHint(KeyHint::Down);
    if (key == kKeyUp) FlashKeyHint(KeyHint::Up);
    // Must come before the selection changes, or the old entry would stay highlighted.
    WriteEntry(selection, kEntryColour);
    if (key == kKeyUp) --selection;
    if (key == kKeyDown) ++selection;
    // Wraps at both ends: Down from 7 gives 8, then 1; Up from 1 gives 0, then 7.
    if (selection > kMenuEntries) selection = 1;
    if (selection < 1) selection = kMenuEntries;
  } while (key != kKeyEnter);
  FlashKeyHint(KeyHint::Enter);
  return selection;
}

}  // namespace

std::array<MenuScreen, kMenuEntries - 1> MenuScreens = kDefaultScreens;

const BoundedText<20>& MenuEntryText(int k) { return kEntries[static_cast<std::size_t>(k - 1)]; }

void RunMainMenu() {
  // Quit is tested before the call, since index 6 would lie beyond the six screens.
  for (int chosen = ChooseEntry(); chosen != kQuitEntry; chosen = ChooseEntry())
    MenuScreens[static_cast<std::size_t>(chosen - 1)]();
  // The cursor was hidden when the menu closed; setting the mode again brings the default one
  // back.
  SetTextMode();
}

void ResetMainMenu() { MenuScreens = kDefaultScreens; }
