/*
 * Appends each port access the VGA reports to one log, which keeps growing until
 * ResetPortRecording clears it.
 */
#include "testing/port_recording.h"

namespace {

std::vector<PortAccess> g_log;

void Record(const PortAccess& access) { g_log.push_back(access); }

}  // namespace

void RecordPortAccesses(bool on) { SetPortAccessObserver(on ? Record : nullptr); }

const std::vector<PortAccess>& PortAccessLog() { return g_log; }

void ResetPortRecording() {
  SetPortAccessObserver(nullptr);
  g_log.clear();
}
