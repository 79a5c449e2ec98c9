/*
 * Keeps a count of beeps, handed over and zeroed by TakePendingBeeps, apart from a record of all
 * speaker calls that only ResetSpeaker empties.
 */
#include "platform/speaker.h"

namespace {
std::vector<SpeakerEvent> g_log;
int g_pending_beeps = 0;
constexpr std::size_t kLogLimit = 4096;  // a long session must not grow the record forever

void Record(SpeakerEvent e) {
  // At the limit new events are dropped and the oldest kept; beeps still count.
  if (g_log.size() < kLogLimit) g_log.push_back(e);
}
}  // namespace

void SpeakerBeep() {
  ++g_pending_beeps;
  Record({SpeakerEvent::kBeep});
}
void Sound(std::uint16_t hz) { Record({SpeakerEvent::kSound, hz}); }
void NoSound() { Record({SpeakerEvent::kNoSound}); }

int TakePendingBeeps() {
  const int n = g_pending_beeps;
  g_pending_beeps = 0;
  return n;
}
const std::vector<SpeakerEvent>& SpeakerLog() { return g_log; }
void ResetSpeaker() {
  g_log.clear();
  g_pending_beeps = 0;
}
