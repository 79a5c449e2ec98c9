// Abort keys: keys with which the caller may stop the current output. While the output path
// runs with abort keys set it looks at every key that comes in; an abort key stops all
// further output until WaitAbortKey takes the key, which stays queued for the door to read.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bounded_text.h"

// Empty: no abort checking. First byte 00h: an abort has been recorded and output is
// suppressed.
extern Text AbortKeys;

// Sets the abort keys; in a remote session first waits until the caller has everything
// written so far, so that a key refers to what the caller has seen.
void SetAbortKeys(std::string_view keys);
// Without abort keys: whether any key waits. Otherwise whether an abort key was pressed;
// other keys are read and dropped, an abort key stays queued.
bool AbortPending();
// Waits until AbortPending, reads the key, throws away output the caller has not been sent
// yet and ends abort checking. Returns the key.
std::uint8_t WaitAbortKey();

// The output path's check before each byte: true when the byte must be dropped because
// an abort was recorded. Otherwise a waiting key is taken: an abort key records an abort
// (output stops after this byte) and goes back to the front of its queue; others are
// dropped.
bool SuppressOutputByte();
bool AbortRecorded();

void ResetAbortKeys();
