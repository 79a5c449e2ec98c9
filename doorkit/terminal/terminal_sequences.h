// The control sequences that bring the caller's terminal to a colour or a cursor position,
// chosen per emulation. Pure functions: they return the bytes, the callers send them.
#pragma once

#include <cstdint>
#include <string>

// AVATAR command bytes (AVT/0+).
namespace avatar {
inline constexpr char kClearScreen = 0x0C;    // ^L
inline constexpr char kCommand = 0x16;        // ^V, followed by a command byte
inline constexpr char kRepeatChar = 0x19;     // ^Y ch count
inline constexpr char kSetAttr = 0x01;        // ^V ^A attr
inline constexpr char kBlinkOn = 0x02;        // ^V ^B
inline constexpr char kCursorUp = 0x03;       // ^V ^C
inline constexpr char kCursorDown = 0x04;     // ^V ^D
inline constexpr char kCursorLeft = 0x05;     // ^V ^E
inline constexpr char kCursorRight = 0x06;    // ^V ^F
inline constexpr char kClearEol = 0x07;       // ^V ^G
inline constexpr char kGotoRowCol = 0x08;     // ^V ^H row col
inline constexpr char kInsertOn = 0x09;       // ^V ^I
inline constexpr char kScrollUp = 0x0A;       // ^V ^J n top left bottom right
inline constexpr char kScrollDown = 0x0B;     // ^V ^K n top left bottom right
inline constexpr char kClearArea = 0x0C;      // ^V ^L attr rows cols
inline constexpr char kFillArea = 0x0D;       // ^V ^M attr ch rows cols
inline constexpr char kDeleteChar = 0x0E;     // ^V ^N
inline constexpr char kRepeatPattern = 0x19;  // ^V ^Y len pattern count
}  // namespace avatar

// SGR (ECMA-48 8.3.117) from the attribute the terminal shows to the new one, sending only
// the components that changed; turning bold or blink off needs a reset ("0"), after which
// every component that differs from the reset state is sent. Empty when nothing changed.
std::string AnsiColourSequence(std::uint8_t old_attr, std::uint8_t new_attr);
// ^V ^A attr (blink bit cleared), then ^V ^B when the attribute blinks.
std::string AvatarColourSequence(std::uint8_t attr);

// The shortest of the ANSI moves (CUP, CUU, CUD, CUF, CUB) from column, row (fx, fy) to
// (x, y), all 1-based; on equal length the absolute forms win.
std::string AnsiMoveSequence(int fx, int fy, int x, int y);
// The AVATAR one-step moves, or ^V ^H row col.
std::string AvatarMoveSequence(int fx, int fy, int x, int y);
