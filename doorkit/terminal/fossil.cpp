#include "doorkit/terminal/fossil.h"

#include <algorithm>

#include "doorkit/session/session.h"
#include "doorkit/session/startup_message.h"
#include "doorkit/terminal/caller_screen.h"
#include "doorkit/terminal/send_watch.h"
#include "platform/clock.h"
#include "platform/runtime.h"
#include "platform/serial.h"
#include "platform/wait.h"

std::uint16_t FossilPort = kNoFossilPort;

namespace {

// MODEM.RA: send a break to clear the modem's buffer after a purge.
constexpr std::size_t kModemSendBreakAt = 10;
// WaitOutputSent looks at the status this often.
constexpr int kOutputSentPollMs = 2;

bool NoPort() { return FossilPort == kNoFossilPort; }

std::uint16_t Call(std::uint8_t function, std::uint8_t al = 0) {
  FossilRegs regs;
  regs.SetAh(function);
  regs.SetAl(al);
  regs.dx = FossilPort;
  FossilCall(regs);
  return regs.ax;
}

// Carrier and received data only: a key check must not cost a look at the kernel's queue.
std::uint16_t QuickStatus() {
  if (NoPort()) return 0;
  return Call(kFossilStatus, kStatusWithoutOutputQueue);
}

}  // namespace

void SetFossilPort(std::uint16_t port) { FossilPort = port; }

void FossilInit() {
  if (NoPort()) return;
  FossilRegs regs;
  regs.SetAh(kFossilInit);
  regs.bx = 0;
  regs.dx = FossilPort;
  FossilCall(regs);
  if (regs.ax != kFossilSignature) {
    // The sysop's log and standard error also say what the channel was and why it failed.
    StartupMessage("Unable to initialize fossil driver!!", SerialFailureReason());
    TextWrite(StdOutput, "\a\a\a");
    Halt(0);
  }
}

void FossilDeinit() {
  if (NoPort()) return;
  Call(kFossilDeinit);
}

std::uint16_t FossilStatus() {
  if (NoPort()) return 0;
  return Call(kFossilStatus);
}

void SendRemoteChar(std::uint8_t ch) {
  if (NoPort()) return;
  if (CallerScreenKept()) [[unlikely]] {
    if (CallerScreenDrawing()) return;  // only the caller's screen is being drawn
    CallerScreenSent(std::string_view(reinterpret_cast<const char*>(&ch), 1));
  }
  if (QuickStatus() & kStatusCarrier) Call(kFossilTransmit, ch);
}

[[gnu::hot]] void SendRemote(std::string_view text) {
  if (NoPort()) return;
  if (CallerScreenKept()) [[unlikely]] {
    if (CallerScreenDrawing()) return;  // only the caller's screen is being drawn
    CallerScreenSent(text);
  }
  // A character written alone: the Linux driver takes it at once where its write block
  // would only count and queue it.
  if (text.size() == 1 && SerialSendAlone(static_cast<std::uint8_t>(text[0]))) [[likely]] return;
  // One write block call per 64 KiB: one status look, each byte counted as a request and
  // taken as a transmit would take it, the rest dropped once carrier is gone.
  constexpr std::size_t kMaxBlock = 0xFFFF;
  for (std::size_t at = 0; at < text.size(); at += kMaxBlock) {
    const std::string_view block = text.substr(at, kMaxBlock);
    FossilRegs regs;
    regs.SetAh(kFossilWriteBlock);
    regs.cx = static_cast<std::uint16_t>(block.size());
    regs.dx = FossilPort;
    regs.es_di = reinterpret_cast<const std::uint8_t*>(block.data());
    FossilCall(regs);
    if (regs.ax < block.size()) return;  // carrier gone: the rest is dropped
  }
}

std::uint8_t ReadRemoteChar() {
  if (NoPort()) return 0;
  return static_cast<std::uint8_t>(Call(kFossilReceive));
}

bool RemoteCharReady() { return (QuickStatus() & kStatusDataReady) != 0; }

bool CarrierDetect() { return (QuickStatus() & kStatusCarrier) != 0; }

void LookAtLineWhenDue() {
  if (!NoPort()) Call(kFossilStatus, kStatusWithoutOutputQueue | kStatusLookWhenDue);
}

std::uint16_t AskKnownLineStatus() {
  if (NoPort()) return 0;
  return Call(kFossilStatus, kStatusWithoutOutputQueue | kStatusAnswerOnly) & (kStatusCarrier | kStatusDataReady);
}

void WaitOutputSent() {
  if (NoPort()) return;
  // Inside the watch of a line that takes nothing, the limit already counting holds.
  const std::int64_t give_up_at = std::min(SteadyMs() + kOutputSentLimitMs, SendGivesUpAt());
  for (;;) {
    const std::uint16_t status = FossilStatus();
    if ((status & kStatusOutputEmpty) || !(status & kStatusCarrier)) return;
    if (SteadyMs() >= give_up_at) return;
    // Sleeping, not spinning: the driver sends on while the program waits.
    SleepMs(kOutputSentPollMs);
  }
}

void PurgeOutput() {
  if (NoPort()) return;
  Call(kFossilPurgeOutput);
  if (Session().ModemConfigRecord.U8(kModemSendBreakAt) != 0) {
    Call(kFossilBreak, 1);
    Delay(kBreakMs);
    Call(kFossilBreak, 0);
    Delay(kBreakMs);
  }
}

void PurgeInput() {
  if (NoPort()) return;
  Call(kFossilPurgeInput);
}

void SetDTR(bool on) {
  if (NoPort()) return;
  Call(kFossilDtr, on ? 1 : 0);
}

void ResetFossil() { FossilPort = kNoFossilPort; }
