/*
 * Runs the opening animation: clears the display, starts the music, then alternates equalizer
 * frames with banner redraws until a key is waiting. The equalizer's retrace wait is the loop's
 * only clock, so the banner needs no delay of its own.
 */
#include "info/intro.h"

#include "info/equalizer.h"
#include "info/intro_music.h"
#include "info/screen_effects.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/music_player.h"
#include "platform/screen.h"

namespace {

constexpr auto kBanner = CP437("-----> Zuv RULεZ <-----");
constexpr int kBannerColumn = 29;
constexpr int kBannerRow = 23;
constexpr std::uint8_t kFirstBannerColour = 15;

std::uint8_t g_banner_colour = kFirstBannerColour;

void DrawBanner() {
  // PutCell counts from 0, so column 29, row 23 becomes 28, 22.
  for (std::size_t i = 0; i < kBanner.size(); ++i)
    PutCell(kBannerColumn - 1 + static_cast<int>(i), kBannerRow - 1, kBanner[i], g_banner_colour);
}

// White, light grey, dark grey, white, ...
std::uint8_t NextBannerColour(std::uint8_t colour) {
  switch (colour) {
    case 15: return 7;
    case 7: return 8;
    default: return 15;
  }
}

}  // namespace

void ShowIntro() {
  FadeToBlack();
  SetTextMode();
  // Setting the text mode brings the default cursor back, so it is hidden after that.
  SetCursorShape(CursorShape::Hidden);
  MusicStart(IntroMusic(), 0);
  SetCursorShape(CursorShape::Hidden);
  g_banner_colour = kFirstBannerColour;
  do {
    DrawEqualizerFrame();
    DrawBanner();
    // Advanced right after drawing, so g_banner_colour holds the colour of the next banner, not of
    // the one on screen.
    g_banner_colour = NextBannerColour(g_banner_colour);
    // With the frame before the banner this makes four frames per colour; the keyboard is checked
    // once in each such round.
    for (int i = 0; i < 3; ++i) DrawEqualizerFrame();
  } while (!LocalKeyPressed());
  // One character: an arrow key leaves its scan code for the menu.
  LocalReadKey();
  CloseScreen();
}

std::uint8_t BannerColour() { return g_banner_colour; }

void ResetIntro() { g_banner_colour = kFirstBannerColour; }
