// What the door knows about the caller's terminal: which control language it speaks, the
// colour it shows now and whether its AVATAR insert mode is on. The colour operations and
// the local screen interpreter keep both records true, so that only changes are sent.
#pragma once

#include <array>
#include <cstdint>

// The attribute the caller's terminal is known to show is the session's RemoteAttr
// (TextAttr layout).

// Mirror of the terminal's AVATAR insert mode: ^V ^I sets it, every other AVATAR command
// ends it on the terminal, so whoever sends one clears the mirror first.
extern bool AvatarInsertMode;

// PC colour index (bit 0 blue, bit 1 green, bit 2 red) to ANSI colour number; being its
// own inverse it also maps an ANSI number back to a PC colour.
inline constexpr std::array<std::uint8_t, 8> ColourOrder{0, 4, 2, 6, 1, 5, 3, 7};

enum class Emulation { kPlain, kAnsi, kAvatar };

// AVATAR wins over ANSI; neither flag means plain ASCII.
Emulation CallerEmulation();
// True for a caller that understands colour and cursor sequences (ANSI or AVATAR).
bool CallerHasSequences();

// The rows a door may use: 23 while the sysop status line occupies rows 24 and 25, else 25.
int DoorLastRow();

// Insert mode off, as at program start.
void ResetRemoteTerminal();
