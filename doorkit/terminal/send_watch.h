// The session's watch while the serial driver waits to send: a caller who stops reading
// fills the driver's buffer, and the door must go on watching carrier, the caller's time,
// the sysop's hot keys and the inactivity count (the caller is doing nothing) as in every
// other wait, so that such a caller is hung up like any idle one.
//
// Text that the watch itself writes while the line takes nothing (the time and inactivity
// warnings), and text written while the session ends, waits no longer than the final flush
// (kOutputSentLimitMs); what does not fit by then is dropped.
#pragma once

#include <cstdint>

// Makes the watch the driver's transmit wait hook.
void InstallSendWatch();

// When a limited wait to send gives up (see above), so that a wait for the output to be sent
// started meanwhile ends with it; INT64_MAX while none runs.
std::int64_t SendGivesUpAt();

// No watch running, no limit counting.
void ResetSendWatch();
