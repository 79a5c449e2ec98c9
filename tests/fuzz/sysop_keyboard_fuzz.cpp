// The sysop's terminal as the keyboard's pump takes it in: bytes arrive in pieces through a
// pipe (long ones too, beyond what one look takes), keys are read, dropped and left waiting,
// the escape wait passes, and at the end the terminal goes away.
//
// Input: pieces, each a control byte and then bytes: bits 0-5 the piece's length, bits 6-7
// what follows it (read every key, read one, drop all, let 60 ms pass). A length of 63 sends
// the piece 64 times over.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "testing/test_clock.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {

void Send(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) return;  // the pipe is full: the rest is lost, as a terminal's overrun
    at += static_cast<std::size_t>(n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ResetKit();
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
  SetKeyboardInput(pipe_fds[0]);
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t control = data[at++];
    std::size_t length = control & 0x3F;
    if (length > size - at) length = size - at;
    std::string piece(reinterpret_cast<const char*>(data + at), length);
    at += length;
    if ((control & 0x3F) == 0x3F) {
      std::string repeated;
      for (int i = 0; i < 64; ++i) repeated += piece;
      piece = repeated;
    }
    Send(pipe_fds[1], piece);
    switch (control >> 6) {
      case 0:
        for (int keys = 0; keys < 100'000 && LocalKeyPressed(); ++keys) LocalReadKey();
        break;
      case 1:
        if (LocalKeyPressed()) LocalReadKey();
        break;
      case 2:
        DropLocalKeys();
        break;
      case 3:
        AdvanceTestClock(60);
        (void)LocalKeyPressed();
        break;
    }
  }
  ::close(pipe_fds[1]);  // the terminal goes: what is pending comes out, nothing more
  // A look takes in a few buffers only (and bytes that make no key yet leave it empty), so
  // what the pipe still holds takes at most one look per KiB.
  for (int look = 0; look < 200; ++look)
    for (int keys = 0; keys < 100'000 && LocalKeyPressed(); ++keys) LocalReadKey();
  if (LocalKeyPressed()) std::abort();  // every key read, and no wait can find more
  ResetKeyboard();
  ::close(pipe_fds[0]);
  return 0;
}
