// The PC keyboard as the BIOS gives it: keys in the PC form, a byte, or 00h followed by a
// scan code for an extended key (arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F10, Alt+letter),
// and the shift flags at 0040:0017.
//
// On Linux the keys come from the user's terminal in raw mode (platform/console.h) and are
// decoded from the terminal's sequences (platform/key_decoder.h). Keys from any other source
// (a test's script) join the same queue as PC key bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/key_decoder.h"

// Scan codes of the extended keys.
inline constexpr std::uint8_t kScanF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPgUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPgDn = 81;
inline constexpr std::uint8_t kScanIns = 82;
inline constexpr std::uint8_t kScanDel = 83;
inline constexpr std::uint8_t kScanF8 = 66;
inline constexpr std::uint8_t kScanF9 = 67;
inline constexpr std::uint8_t kScanF10 = 68;
inline constexpr std::uint8_t kScanCtrlLeft = 115;
inline constexpr std::uint8_t kScanCtrlRight = 116;
// Alt with a letter: the letter's key on the keyboard's rows.
inline constexpr std::uint8_t kScanAltQ = 16;
inline constexpr std::uint8_t kScanAltO = 24;
inline constexpr std::uint8_t kScanAltS = 31;
inline constexpr std::uint8_t kScanAltG = 34;
inline constexpr std::uint8_t kScanAltH = 35;
inline constexpr std::uint8_t kScanAltL = 38;
inline constexpr std::uint8_t kScanAltC = 46;
inline constexpr std::uint8_t kScanAltN = 49;

// Shift flag bits (0040:0017).
inline constexpr std::uint8_t kShiftRight = 0x01;
inline constexpr std::uint8_t kShiftLeft = 0x02;
inline constexpr std::uint8_t kShiftCtrl = 0x04;
inline constexpr std::uint8_t kShiftAlt = 0x08;

// True when a key waits. Takes in what the terminal has sent, without blocking.
bool LocalKeyPressed();
// Whether keys wait in the queue, or bytes of a sequence wait for their rest (the escape
// wait ends by time), without asking the terminal: what a check that knows nothing else can
// have changed needs to look at.
// Inline, as every key check asks it: the keys the terminal gave, as the BIOS's buffer
// holds them, and the decoder with what waits of a sequence. Only this keyboard changes them.
extern std::deque<std::uint8_t> LocalKeyBuffer;
extern KeyDecoder LocalKeyDecoder;
inline bool LocalInputHeld() { return !LocalKeyBuffer.empty() || KeysPending(LocalKeyDecoder); }
// Takes in what the terminal has sent and drops every key that waits.
void DropLocalKeys();
// The next key byte, waiting (without spinning) until there is one.
std::uint8_t LocalReadKey();
// The shift flags, where the terminal can tell; else 0.
std::uint8_t ShiftFlags();

// The descriptor the terminal's keys come from (-1: none); the console sets it. Its bytes
// are read without blocking and decoded (platform/key_decoder.h) into the queue.
void SetKeyboardInput(int fd);

// PC key bytes ("\x00\x48" for Up) from a source other than the terminal, behind the keys
// already queued; and the shift flags such a source reports.
void QueueLocalKeys(std::string_view pc_keys);
void SetShiftFlags(std::uint8_t flags);
// Empties the queue and the decoder, clears the shift flags, forgets the input descriptor.
void ResetKeyboard();
