/*
 * Animates two lines by writing each one and then rotating its stored text by one character. The
 * texts are globals that keep their position between calls, so the movement resumes where the last
 * menu visit left it.
 */
#include "info/marquee.h"

#include "platform/wait.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

BoundedText<255> TitleLine;
BoundedText<255> PromptLine;

namespace {
constexpr std::size_t kTitleLength = 75;
constexpr unsigned kStepMs = 55;
}  // namespace

void SetMarqueeStart() {
  TitleLine = "Zuv Rulez";
  while (TitleLine.size() < kTitleLength) TitleLine += ' ';
  PromptLine = "            Choose an Option            ";
}

void RotateRight(BoundedText<255>& text) {
  // Also keeps size() - 1 from wrapping around on an empty text.
  if (text.size() < 2) return;
  const std::uint8_t last = text[text.size() - 1];
  // Runs from the end, so each character is copied before it is overwritten: "ABC" becomes "CAB".
  for (std::size_t i = text.size() - 1; i > 0; --i) text[i] = text[i - 1];
  text[0] = last;
}

void ShowMarquee() {
  LocalTextBackground(0);
  do {
    LocalTextColor(7);
    LocalGotoXY(1, 24);
    LocalWrite(TitleLine);
    RotateRight(TitleLine);
    LocalTextColor(8);
    LocalGotoXY(20, 25);
    LocalWrite(PromptLine);
    RotateRight(PromptLine);
    Delay(kStepMs);
  } while (!LocalKeyPressed());
}

void ResetMarquee() {
  TitleLine.clear();
  PromptLine.clear();
}
