// The Linux serial driver behind the FOSSIL calls, on one end of a socket pair whose other
// end plays the caller: the caller writes (telnet commands too) and reads when the input
// says, the door transmits runs of bytes (0FFh ones among them), receives, purges both ways,
// sends breaks and hangs up. The kernel's buffer is small, so full buffers, the control
// queue's limit and doubled 0FFh bytes cut by a purge all come up. A transmit into a full
// buffer waits a tick of the test clock, then gives up.
//
// Byte 0: bit 0 telnet, else raw. Then operations: a byte (bits 0-2 what, bits 3-7 a count;
// bits 5-7 also the AL of a status request after it) and, for the caller's writes and the
// door's runs, the bytes they send. A run goes by transmits, or as the kit sends a
// character alone (the short way, else a write block of one byte), by the count's low bit;
// the word the kit's key check reads must always be what a status request answers.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/wait.h"
#include "testing/test_clock.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {

int g_waits = 0;
bool WaitATick() { return ++g_waits % 2 != 0; }

std::uint16_t Call(std::uint8_t function, std::uint8_t al = 0) {
  FossilRegs regs;
  regs.SetAh(function);
  regs.SetAl(al);
  FossilCall(regs);
  return regs.ax;
}

// A status request as the kit makes them: in full, or as a key check asks (AL: without the
// kernel's queue, a look when the clock moved on, only what the driver knows).
void CheckStatus(std::uint8_t al) {
  const std::uint16_t status = Call(kFossilStatus, al);
  // Without carrier nothing is left to send.
  if (!(status & kStatusCarrier) && !(status & kStatusOutputEmpty)) std::abort();
}

// The kit's way of a character written alone.
void SendAlone(std::uint8_t byte) {
  if (SerialSendAlone(byte)) return;
  FossilRegs regs;
  regs.SetAh(kFossilWriteBlock);
  regs.cx = 1;
  regs.es_di = &byte;
  FossilCall(regs);
}

void CheckKnownLine() {
  const std::uint16_t word = SerialKnownLine();
  const std::uint16_t known = Call(kFossilStatus, kStatusWithoutOutputQueue | kStatusAnswerOnly);
  if (word != (kStatusAlwaysSet | (known & (kStatusCarrier | kStatusDataReady)))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ResetKit();
  if (size < 1) return 0;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
  const int door = pair[0];
  const int caller = pair[1];
  const int small = 4096;
  ::setsockopt(door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ::setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ::fcntl(caller, F_SETFL, O_NONBLOCK);
  const std::string channel = "fd:" + std::to_string(door) + ((data[0] & 1) != 0 ? "+telnet" : "+raw");
  ::setenv("TUVO_FOSSIL", channel.c_str(), 1);
  g_waits = 0;
  SetTransmitWaitHook(WaitATick);
  FossilRegs init;
  init.SetAh(kFossilInit);
  FossilCall(init);
  if (init.ax != kFossilSignature) std::abort();

  std::size_t at = 1;
  while (at < size) {
    const std::uint8_t op = data[at++];
    const std::size_t count = (op >> 3) + 1u;
    switch (op & 7) {
      case 0: {  // the caller writes the next bytes
        const std::size_t n = count < size - at ? count : size - at;
        (void)::send(caller, data + at, n, MSG_DONTWAIT | MSG_NOSIGNAL);
        at += n;
        break;
      }
      case 1: {  // the door sends a run of the next byte, long enough to fill the buffers
        const std::uint8_t byte = at < size ? data[at++] : 0xFF;
        for (std::size_t i = 0; i < count * 128; ++i) {
          if ((count & 1) != 0) {
            SendAlone(byte);
          } else {
            Call(kFossilTransmit, byte);
          }
        }
        break;
      }
      case 2:  // the door reads what has come
        for (std::size_t i = 0; i < count * 16 && (Call(kFossilStatus) & kStatusDataReady); ++i)
          Call(kFossilReceive);
        break;
      case 3:
        Call(kFossilPurgeOutput);
        break;
      case 4:
        Call(kFossilPurgeInput);
        break;
      case 5: {  // the caller reads
        char buf[4096];
        for (std::size_t i = 0; i < count; ++i)
          if (::recv(caller, buf, sizeof buf, MSG_DONTWAIT) <= 0) break;
        break;
      }
      case 6:  // a wait of the program: the driver hands on what waits
        WaitForInput(0);
        AdvanceTestClock(static_cast<std::int64_t>(count));
        break;
      case 7:
        switch (count % 4) {
          case 0: Call(kFossilBreak, 1); break;
          case 1: Call(kFossilBreak, 0); break;
          case 2: Call(kFossilDtr, 0); break;  // hangs up
          case 3: (void)::shutdown(caller, SHUT_WR); break;  // the caller stops sending
        }
        break;
    }
    CheckKnownLine();
    CheckStatus(0);
    CheckStatus(static_cast<std::uint8_t>(op >> 5));
  }
  fuzz_kit::ResetKit();  // closes the port
  ::unsetenv("TUVO_FOSSIL");
  ::close(door);
  ::close(caller);
  return 0;
}
