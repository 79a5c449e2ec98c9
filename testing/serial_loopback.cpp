/*
 * Plays the FOSSIL driver from one global record, g_loop. Tests fill its script and settings
 * through the Loopback functions, the code under test reaches LoopbackDriver through its driver
 * calls, and the tests then read back the calls, bytes and line states. Received bytes and carrier
 * changes share one queue, which keeps their order. UseSerialLoopback replaces the whole record,
 * so it must come before any scripting.
 */
#include "testing/serial_loopback.h"

#include <deque>
#include <limits>
#include <variant>

namespace {

struct CarrierEvent {
  bool on;
};
using ScriptItem = std::variant<std::uint8_t, CarrierEvent>;

struct Loopback {
  std::vector<FossilRegs> calls;
  std::string sent;
  std::deque<ScriptItem> script;
  bool carrier = true;
  // The largest value means that no drop is counted down.
  std::size_t drop_after = std::numeric_limits<std::size_t>::max();
  std::uint16_t init_answer = kFossilSignature;
  int hold_requests = 0;
  int held_for = 0;  // status requests the output still shows as unsent
  bool dtr = true;
  bool break_on = false;
  bool initialised = false;
  int flood = -1;  // after the script: this byte for ever (-1: none)
};

Loopback g_loop;

// Carrier changes at the front of the script take effect now.
void PlayCarrierChanges() {
  while (!g_loop.script.empty() && std::holds_alternative<CarrierEvent>(g_loop.script.front())) {
    g_loop.carrier = std::get<CarrierEvent>(g_loop.script.front()).on;
    g_loop.script.pop_front();
  }
}

// Scripted bytes remain readable after the carrier has gone, but the flood stops with it.
bool DataReady() {
  PlayCarrierChanges();
  return !g_loop.script.empty() || (g_loop.flood >= 0 && g_loop.carrier);
}

// The bytes that have arrived: those before the next carrier change.
void DropArrived() {
  while (!g_loop.script.empty() && std::holds_alternative<std::uint8_t>(g_loop.script.front()))
    g_loop.script.pop_front();
  PlayCarrierChanges();
}

// A status request counts towards the output being sent; the status a transmit answers with
// does not.
std::uint16_t Status(bool request = true) {
  std::uint16_t ax = kStatusAlwaysSet | kStatusOutputRoom;
  // This must come before the carrier bit is set below, because DataReady plays the carrier
  // changes that are due.
  if (DataReady()) ax |= kStatusDataReady;
  if (g_loop.held_for == 0) {
    ax |= kStatusOutputEmpty;
  } else if (request && g_loop.held_for > 0) {
    // With a hold of 2, the first two status requests after a transmit show unsent output and the
    // third shows it empty. A hold of -1 matches neither branch, so it never runs out.
    --g_loop.held_for;
  }
  if (g_loop.carrier) ax |= kStatusCarrier;
  return ax;
}

void TakeByte(std::uint8_t byte) {
  g_loop.sent.push_back(static_cast<char>(byte));
  g_loop.held_for = g_loop.hold_requests;
  // With 2 set, the first byte leaves 1 and the second reaches 0: that byte is still recorded,
  // then the carrier drops and the countdown is switched off.
  if (g_loop.drop_after != std::numeric_limits<std::size_t>::max() && --g_loop.drop_after == 0) {
    g_loop.carrier = false;
    g_loop.drop_after = std::numeric_limits<std::size_t>::max();
  }
}

void LoopbackDriver(FossilRegs& regs) {
  // Recorded before the switch, which overwrites AX with the answer.
  g_loop.calls.push_back(regs);
  switch (regs.Ah()) {
    case kFossilTransmit:
      TakeByte(regs.Al());
      regs.ax = Status(false);
      break;
    case kFossilWriteBlock: {
      // The carrier is checked before each byte, so a block of 10 with a drop after 3 answers 3
      // and the rest is not taken.
      std::uint16_t taken = 0;
      while (taken < regs.cx && g_loop.carrier) TakeByte(regs.es_di[taken++]);
      regs.ax = taken;
      break;
    }
    case kFossilReceive:
      regs.ax = 0;
      // Data ready with an empty script can only be the flood.
      if (DataReady() && g_loop.script.empty()) {
        regs.ax = static_cast<std::uint8_t>(g_loop.flood);
      } else if (DataReady()) {
        // DataReady has already played any carrier change at the front, so the front item is a
        // byte here.
        regs.ax = std::get<std::uint8_t>(g_loop.script.front());
        g_loop.script.pop_front();
        // A change scripted right behind this byte takes effect with this read, not at the next
        // call.
        PlayCarrierChanges();
      }
      break;
    case kFossilStatus:
      regs.ax = Status();
      break;
    case kFossilInit:
      regs.ax = g_loop.init_answer;
      g_loop.initialised = g_loop.init_answer == kFossilSignature;
      break;
    case kFossilDeinit:
      g_loop.initialised = false;
      break;
    case kFossilDtr:
      g_loop.dtr = regs.Al() != 0;
      break;
    case kFossilPurgeOutput:
      g_loop.held_for = 0;
      break;
    case kFossilPurgeInput:
      // The purge stops at the first carrier change, so bytes scripted behind it survive as not
      // yet arrived.
      DropArrived();
      break;
    case kFossilBreak:
      g_loop.break_on = regs.Al() != 0;
      break;
    default:
      break;
  }
}

}  // namespace

void UseSerialLoopback() {
  g_loop = Loopback{};
  SetFossilDriver(LoopbackDriver);
}

const std::vector<FossilRegs>& LoopbackCalls() { return g_loop.calls; }

std::size_t LoopbackCallCount(std::uint8_t function) {
  std::size_t n = 0;
  for (const auto& regs : g_loop.calls) n += regs.Ah() == function;
  return n;
}

const std::string& LoopbackSent() { return g_loop.sent; }

void LoopbackReceive(std::string_view bytes) {
  for (char c : bytes) g_loop.script.emplace_back(static_cast<std::uint8_t>(c));
}

void LoopbackFlood(std::uint8_t byte) { g_loop.flood = byte; }

void LoopbackCarrierChange(bool on) { g_loop.script.emplace_back(CarrierEvent{on}); }
void LoopbackSetCarrier(bool on) { g_loop.carrier = on; }
void LoopbackDropCarrierAfter(std::size_t bytes) {
  // Zero bytes means now: the carrier drops at once and no countdown starts, as a count of 0 would
  // wrap round at the next byte.
  g_loop.drop_after = bytes == 0 ? std::numeric_limits<std::size_t>::max() : bytes;
  if (bytes == 0) g_loop.carrier = false;
}
void LoopbackInitAnswer(std::uint16_t ax) { g_loop.init_answer = ax; }
void LoopbackHoldOutput(int status_requests) { g_loop.hold_requests = status_requests; }
bool LoopbackDtr() { return g_loop.dtr; }
bool LoopbackBreakOn() { return g_loop.break_on; }
bool LoopbackInitialised() { return g_loop.initialised; }

void ResetSerialLoopback() { g_loop = Loopback{}; }
