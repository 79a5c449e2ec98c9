// The music player: an HSC-Tracker module on the OPL2 (AdLib) chip, stepped 18.2 times a
// second like the timer tick of the PC, behind five operations.
//
// AdPlug plays the module on its OPL2 emulator; AdPlug is not thread-safe, so one thread at
// a time owns the player and the chip: the sound device's callback (SDL2), or, with no sound
// device, a thread that sleeps until each tick's deadline. Only the status block crosses to
// the program, byte by byte as atomics. SDL's own environment variables choose the sound
// driver (SDL_AUDIODRIVER=dummy plays to nowhere, disk records to SDL_DISKAUDIOFILE).
//
// Status block (40 bytes; the program reads only the levels):
//   0      1 while the music plays
//   1      order position          2   pattern row
//   3      fade step (0-63)        4-7 player ticks since the start (little-endian)
//   8      times the order position went back: the song started again at its end, or a
//          position jump of the module led back (at most 255)
//   9      how it plays: 0 not at all, 1 sound device, 2 tick thread, 3 stepped by hand
//   17 + n the level of channel n (1-9): FFh before the channel's first note; at a note
//          min(15, (128 - M - C) div 8) with M, C the total levels of its operators; one
//          less on every later tick, FFh after 0
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// One access to the chip (platform/music/opl_tap.h, which a tap's writer includes).
struct OplEvent;
using OplTapSink = std::function<void(const OplEvent&)>;

inline constexpr int kStatusBlockBytes = 40;
inline constexpr int kStatusLevelBase = 17;  // byte 17 + channel (1-9)
inline constexpr std::uint8_t kLevelNone = 0xFF;

inline constexpr int kStatusPlaying = 0;
inline constexpr int kStatusOrder = 1;
inline constexpr int kStatusRow = 2;
inline constexpr int kStatusFadeStep = 3;
inline constexpr int kStatusTicks = 4;
inline constexpr int kStatusRestarts = 8;
inline constexpr int kStatusOutput = 9;

enum class MusicOutput : std::uint8_t { kNone = 0, kSoundDevice = 1, kTickThread = 2, kByHand = 3 };

// Ticks of the PC's timer: 18.2 a second (1193182 / 65536, taken as 182 / 10).
inline constexpr int kMusicTicksPer10s = 182;
inline constexpr int kMusicSampleRate = 44100;

// Stops what plays, resets the chip, sets all levels to FFh and plays the module from its
// first order position, one step per tick, starting again at the end of its order list.
// Mode 0 (the only one) plays from the timer tick. A module AdPlug cannot read, or one that
// fails the check of platform/music/hsc_check.h, plays nothing.
void MusicStart(std::span<const std::uint8_t> module, std::uint8_t mode);
// Copies the 40-byte status block; callable at any time.
void MusicStatus(std::uint8_t* buffer);
// From the next tick on, all voices fade in 63 steps, one a tick; playing goes on.
void MusicFadeOut();
// Stops playing (the thread ends, the sound device closes) and silences the chip. Harmless
// when nothing plays.
void MusicStop();
// Frees the player and the chip.
void MusicRelease();

// ---- Seams for tests -------------------------------------------------------------------

// From the next MusicStart on (true): no thread and no sound device; whoever set it steps the
// player itself (platform/music/music_drive.h), through a silent chip or the emulator.
void SetManualMusicDrive(bool manual, bool with_emulator);
bool ManualMusicDrive();
// Every chip access from the next MusicStart on, and a kStep after each tick.
void SetMusicTap(OplTapSink sink);
// The chip register's value as last written (0 when nothing plays).
std::uint8_t MusicChipRegister(int reg);
// True while a player thread or sound device is running.
bool MusicRunning();
// Stopped and released, back to playing from the timer tick, no tap.
void ResetMusicPlayer();
