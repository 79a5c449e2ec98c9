// The two rotating lines under the menu: the title line on row 24 and the prompt line on
// row 25. They are set once at start-up and keep their rotation for the whole run.
#pragma once

#include "platform/bounded_text.h"

extern BoundedText<255> TitleLine;
extern BoundedText<255> PromptLine;

// The start texts: "Zuv Rulez" padded to 75 characters, and "Choose an Option" between
// twelve spaces on each side (40 characters).
void SetMarqueeStart();
// Both lines empty, as before start-up.
void ResetMarquee();

// Draws both lines and rotates them one step every 55 ms until a key is waiting (the key is
// left unread). Draws at least one step.
void ShowMarquee();

// The text rotated right by one: its last character moves to the front.
void RotateRight(BoundedText<255>& text);
