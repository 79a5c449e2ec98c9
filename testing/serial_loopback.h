// A FOSSIL driver for tests: it records every call and every byte transmitted, and plays a
// script of received bytes and carrier changes, so a test can check byte for byte what
// would reach the caller. Installed as FossilCall's driver by UseSerialLoopback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial.h"

// Empties the loopback (carrier on, DTR up, initialise answers 1954h, output always sent)
// and makes it the driver. ResetSerial() puts the Linux driver back.
void UseSerialLoopback();
// Nothing recorded or scripted.
void ResetSerialLoopback();

// Every call as the driver got it (the registers before the call; a block's buffer
// pointer is only valid during its call).
const std::vector<FossilRegs>& LoopbackCalls();
// How many calls of one function.
std::size_t LoopbackCallCount(std::uint8_t function);
// Every byte transmitted, in order.
const std::string& LoopbackSent();

// The script the caller plays: bytes to receive, and carrier changes that take effect once
// every byte scripted before them has been read.
void LoopbackReceive(std::string_view bytes);
void LoopbackCarrierChange(bool on);
// A caller who never stops sending: once the script is read, byte arrives without end while
// there is carrier. A purge of the input drops what the script still holds, not the flood.
void LoopbackFlood(std::uint8_t byte);
// Carrier, at once.
void LoopbackSetCarrier(bool on);
// Carrier drops when this many more bytes have been transmitted.
void LoopbackDropCarrierAfter(std::size_t bytes);
// What initialise answers in AX.
void LoopbackInitAnswer(std::uint16_t ax);
// Transmitted output shows as not yet sent for this many status requests after each
// transmit (-1: never sent). A purge ends the wait.
void LoopbackHoldOutput(int status_requests);

// The lines as the driver left them.
bool LoopbackDtr();
bool LoopbackBreakOn();
bool LoopbackInitialised();
