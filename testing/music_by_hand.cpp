/*
 * Passes ticks and sample requests on only in manual drive; otherwise MusicRender leaves samples
 * unwritten.
 */
#include "testing/music_by_hand.h"

#include "platform/music/music_drive.h"

void UseMusicByHand(bool with_emulator) { SetManualMusicDrive(true, with_emulator); }

void MusicTick() {
  if (ManualMusicDrive()) MusicStepOneTick();
}

void MusicRender(std::int16_t* samples, std::size_t count) {
  if (ManualMusicDrive()) MusicRenderSamples(samples, count);
}
