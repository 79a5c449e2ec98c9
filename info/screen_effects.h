// The display operations every screen of the info program uses: cursor shape by adapter,
// text mode 3, the vertical retrace, the fade to black through the DAC, and CloseScreen,
// the fixed way every screen ends.
#pragma once

#include <cstdint>

#include "platform/vga.h"

enum class CursorShape : int { Hidden = 0, Normal = 1 };

// Chooses the colour or monochrome cursor table by the equipment word, then sets Normal.
void DetectCursorShapes();
void SetCursorShape(CursorShape shape);

// Video mode 3: blank screen, cursor home, default palette, the BIOS default cursor.
void SetTextMode();

// Returns as soon as a new vertical retrace begins (waits out one under way first).
void WaitRetraceStart();

// DAC register i through the ports.
DacColour ReadDacRegister(std::uint8_t i);
void WriteDacRegister(std::uint8_t i, DacColour colour);

// 64 retraces, each lowering every component of registers 1-255 by one (register 0 stays).
void FadeToBlack();

// FadeToBlack, SetTextMode, cursor Hidden.
void CloseScreen();

// Colour adapter table, as before DetectCursorShapes.
void ResetScreenEffects();
