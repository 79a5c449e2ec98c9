// Inside the music player: what drives it. The player (music_player.cpp) gives the step and
// the rendering; the drive (music_drive.cpp) calls them from the sound device's callback or
// from a thread that sleeps until each tick. Whoever the drive calls
// from owns the player until StopMusicDrive returns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/music_player.h"

// One player tick.
void MusicStepOneTick();
// Samples from the emulator, with a tick at every 1/18.2 s of them.
void MusicRenderSamples(std::int16_t* samples, std::size_t count);

// Opens the sound device (paused) when SDL has one, else chooses the tick thread; returns
// which. Nothing calls the player before RunMusicDrive.
MusicOutput OpenMusicDrive();
// Starts the device's callbacks or the tick thread.
void RunMusicDrive();
// Ends the thread or closes the device; the caller owns the player again.
void StopMusicDrive();
bool MusicDriveRunning();
// Stopped: no thread, no sound device.
void ResetMusicDrive();
