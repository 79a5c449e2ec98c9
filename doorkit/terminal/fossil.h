// The kit's thin layer over the FOSSIL driver: one port number and one small operation for
// each driver function the kit uses. With the port number 255 (a local session) no
// operation touches the driver, so the rest of the kit calls them without asking first.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/serial.h"

inline constexpr std::uint16_t kNoFossilPort = 255;

// The FOSSIL port (0 = COM1); 255 until door start-up sets it for a remote caller.
extern std::uint16_t FossilPort;

// WaitOutputSent gives up after this long without the output being sent: a modem that
// holds output back while keeping carrier must not hold the door for ever.
inline constexpr int kOutputSentLimitMs = 30'000;
// PurgeOutput's break and the pause after it.
inline constexpr unsigned kBreakMs = 250;

void SetFossilPort(std::uint16_t port);

// Initialises the driver; without one, says so on the local screen and ends the program.
void FossilInit();
void FossilDeinit();
// The driver's status word (AX); 0 without a port.
std::uint16_t FossilStatus();

// Sends a byte when there is carrier (one status request, then transmit); drops it else.
void SendRemoteChar(std::uint8_t ch);
// Sends text in write block calls: a look at the line, then each byte as SendRemoteChar
// would send it.
void SendRemote(std::string_view text);
// The next byte from the caller, waiting for one; ask RemoteCharReady first.
std::uint8_t ReadRemoteChar();
bool RemoteCharReady();
bool CarrierDetect();
// For a key check that answers from its last whole check while the coarse clock stands
// still: LookAtLineWhenDue, at each whole check, looks at the line when the clock moved on
// since the last look; KnownLineStatus, in between, gives what the driver knows without a
// look: its carrier and data-ready bits (kStatusCarrier, kStatusDataReady), 0 without a
// port. Both leave the kernel's output queue alone. The Linux driver's word is read
// inline; another driver is asked through FossilCall (AskKnownLineStatus).
void LookAtLineWhenDue();
std::uint16_t AskKnownLineStatus();
inline std::uint16_t KnownLineStatus() {
  if (FossilPort == kNoFossilPort) return 0;
  if (const std::uint16_t known = SerialKnownLine(); known != 0) [[likely]]
    return known & (kStatusCarrier | kStatusDataReady);
  return AskKnownLineStatus();
}
// Waits until the driver has sent everything or carrier is gone (or kOutputSentLimitMs).
void WaitOutputSent();
// Throws away output not yet sent, then sends a break when MODEM.RA asks for one.
void PurgeOutput();
// Throws away what the driver has received and the kit has not read yet.
void PurgeInput();
// Raises or lowers DTR; lowering it hangs up.
void SetDTR(bool on);

// For tests: the port back to 255.
void ResetFossil();
