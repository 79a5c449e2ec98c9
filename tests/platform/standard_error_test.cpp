/*
 * Captures what WriteStandardErrorLine emits and checks that control and high bytes come out as
 * visible \xNN text after the program's name.
 */
#include "platform/standard_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "testing/clean_state_test.h"

namespace {

using StandardErrorTest = CleanStateTest;

// What one call writes to standard error, caught on a pipe.
template <typename Write>
std::string Caught(Write write) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  // Keeps the real standard error so that it can be put back after the call.
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(pipe_fds[1], STDERR_FILENO);
  write();
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(pipe_fds[1]);
  // Both write ends are closed by now, so read returns 0 at the end instead of blocking. Nothing
  // drains the pipe during the call, so the output must fit its buffer.
  std::string got;
  char bytes[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], bytes, sizeof bytes)) > 0;) got.append(bytes, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  return got;
}

TEST_F(StandardErrorTest, ALineHoldingControlsIsWrittenInItsVisibleForm) {
  const std::string got = Caught([] { WriteStandardErrorLine("bad name \x1B]2;owned\x07\r\xFF in DOOR32.SYS"); });
  EXPECT_EQ(got, std::string(program_invocation_short_name) +
                     ": bad name \\x1B]2;owned\\x07\\x0D\\xFF in DOOR32.SYS\n");
}

}  // namespace
