// The PC BIOS services for the video adapter that the info program calls: set video mode
// and set cursor type (INT 10h, AH = 00h and 01h) and the equipment word (INT 11h).
#pragma once

#include <cstdint>

// Equipment word bits 4-5: the initial video mode (10b 80x25 colour, 11b 80x25 monochrome).
inline constexpr std::uint16_t kEquipmentVideoMask = 0x0030;
inline constexpr std::uint16_t kEquipmentColour80 = 0x0020;
inline constexpr std::uint16_t kEquipmentMono80 = 0x0030;
// What this machine reports: one floppy drive, an 80x25 colour adapter.
inline constexpr std::uint16_t kDefaultEquipmentWord = 0x0001 | kEquipmentColour80;

// INT 10h AH = 00h. Mode 3 (80x25 text in 16 colours, the only mode here): blank screen in
// attribute 07h, cursor at the top left, default DAC palette, the default cursor 0607h.
// Other modes are taken as mode 3.
void BiosSetVideoMode(std::uint8_t mode);

// INT 10h AH = 01h: CH start line, CL end line. A start line below the end line, or bit 5
// of CH, shows no cursor on a VGA; the screen's cursor_shape then carries the disable bit
// (kHiddenCursorShape) that the presenter honours.
void BiosSetCursorType(std::uint16_t cx);
// The cursor type word as the BIOS keeps it (0040:0060).
std::uint16_t BiosCursorType();

// INT 11h.
std::uint16_t BiosEquipmentWord();

// Test double: another adapter.
void SetEquipmentWord(std::uint16_t word);
// Colour adapter, default cursor type.
void ResetBiosVideo();
