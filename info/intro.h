// The intro: the music starts, the equalizer follows it and the banner cycles its colour
// until a key is pressed; the music plays on behind everything after it.
#pragma once

#include <cstdint>

// Fades the start screen out, starts the music, shows bars and banner until a key (one
// character is read), closes the screen.
void ShowIntro();

// The banner's colour now (15, 7, 8, 15, ...).
std::uint8_t BannerColour();
// Banner colour back to white.
void ResetIntro();
