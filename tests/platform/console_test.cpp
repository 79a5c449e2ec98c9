/*
 * Checks how TUVO_CONSOLE chooses the console target and socket path, and that the console calls
 * can be made with no terminal open.
 */
#include "platform/console.h"
#include "testing/clean_state_test.h"

#include <gtest/gtest.h>

#include <cstdlib>

using ConsoleTest = CleanStateTest;

TEST_F(ConsoleTest, TargetFromTheEnvironment) {
  struct Case {
    const char* value;
    ConsoleTarget target;
  };
  // Unknown words fall back to kAuto just as an unset or empty variable does. "sockets" is one of
  // them: only the bare word or the word with a colon selects the socket.
  const Case cases[] = {
      {nullptr, ConsoleTarget::kAuto},
      {"none", ConsoleTarget::kNone},
      {"tty", ConsoleTarget::kTty},
      {"", ConsoleTarget::kAuto},
      {"bogus", ConsoleTarget::kAuto},
      {"socket", ConsoleTarget::kSocket},
      {"socket:/run/tuvo/node2.sock", ConsoleTarget::kSocket},
      {"sockets", ConsoleTarget::kAuto},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    if (c.value == nullptr)
      unsetenv("TUVO_CONSOLE");
    else
      setenv("TUVO_CONSOLE", c.value, 1);
    EXPECT_EQ(ConsoleTargetFromEnv(), c.target);
  }
  setenv("TUVO_CONSOLE", "socket:/run/tuvo/node2.sock", 1);
  EXPECT_EQ(ConsoleSocketPathFromEnv(), "/run/tuvo/node2.sock");
  setenv("TUVO_CONSOLE", "socket", 1);
  // Without a colon and path the result is empty, though the target is still kSocket.
  EXPECT_EQ(ConsoleSocketPathFromEnv(), "");
  unsetenv("TUVO_CONSOLE");
}

TEST_F(ConsoleTest, NoTerminalIsANoOp) {
  EXPECT_FALSE(ConsoleOpen(ConsoleTarget::kNone));
  EXPECT_FALSE(ConsoleIsOpen());
  // With nothing open these calls must simply return.
  PresentScreen();
  ConsoleSetBreakChecking(false);
  ConsoleSetBreakChecking(true);
  ConsoleClose();
  EXPECT_EQ(ConsoleColumns(), 0);
  EXPECT_EQ(ConsoleRows(), 0);
}
