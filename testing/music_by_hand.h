// The music player stepped by a test: no thread, no sound device.
#pragma once

#include <cstddef>
#include <cstdint>

// From the next MusicStart on: the test steps the player with MusicTick (a silent chip) or
// renders samples with MusicRender (the emulator).
void UseMusicByHand(bool with_emulator);
// One player tick, as the timer would give it.
void MusicTick();
// Fills samples (mono, 16 bit, 44100 a second), stepping the player at every 1/18.2 s.
void MusicRender(std::int16_t* samples, std::size_t count);
