/*
 * Draws the framed logo once, then keeps only row 22 moving. Two texts take turns in the scroller,
 * which also polls the keyboard, and the first Esc or Enter ends the loop and closes the screen.
 */
#include "info/logo_screen.h"

#include <string>

#include "info/content_texts.h"
#include "info/screen_effects.h"
#include "info/screen_frame.h"
#include "platform/wait.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

constexpr int kScrollSteps = 80;
constexpr unsigned kScrollStepMs = 50;
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kEnter = 0x0D;

// Runs one scroller text leftwards across row 22; true when Esc or Enter was read.
bool Scroll(int colour, std::string text) {
  LocalTextBackground(0);
  LocalTextColor(colour);
  for (int step = 0; step < kScrollSteps; ++step) {
    // Moves the first character to the end, so the text must not be empty. It is a copy, so each
    // run starts unrotated. Both texts are 77 characters long: 80 steps make one full turn and
    // three more, and each text covers the other completely.
    text = text.substr(1) + text.front();
    LocalGotoXY(1, 22);
    LocalWrite(text);
    Delay(kScrollStepMs);
    if (LocalKeyPressed()) {
      const unsigned char key = LocalReadKey();
      // Other keys are read and dropped.
      if (key == kEsc || key == kEnter) return true;
    }
  }
  return false;
}

}  // namespace

void ShowLogoScreen() {
  DrawFrame(CP437("                                KεWL L0G0     "), std::string(27, ' '));
  LocalGotoXY(1, kFrameBodyTop);
  for (std::string_view line : kLogoLines) {
    LocalWrite(line);
    LocalWrite("\r\n");
  }
  const std::string greeting = std::string(65, ' ') + CP437("Zuv RULεZ...").str();
  const std::string how_to_quit = std::string(57, ' ') + "To QUIT: [ENTER/ESC]";
  // A key during the greeting stops the loop without starting the second text.
  while (!Scroll(3, greeting) && !Scroll(2, how_to_quit)) {
  }
  CloseScreen();
}
