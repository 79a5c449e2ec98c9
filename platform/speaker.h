// The PC speaker. On Linux a beep is the terminal's bell (the presenter sends BEL); tones
// are recorded only, since a terminal cannot play a frequency. Tests read the record.
#pragma once

#include <cstdint>
#include <vector>

struct SpeakerEvent {
  enum Kind { kBeep, kSound, kNoSound } kind;
  std::uint16_t hz = 0;
  bool operator==(const SpeakerEvent&) const = default;
};

void SpeakerBeep();              // BEL on the screen
void Sound(std::uint16_t hz);    // speaker on at a frequency
void NoSound();                  // speaker off

// Beeps not yet passed to the terminal; the presenter takes them.
int TakePendingBeeps();
const std::vector<SpeakerEvent>& SpeakerLog();
void ResetSpeaker();
