/*
 * Checks how ChooseCallerLine settles where the caller is, given what a drop file claims and what
 * the standard files turn out to be. Small builders make both inputs and a table runs them through
 * the function. The outcome is read from three strings: the channel to use, a note when the
 * standard files are used against what the file says, and a problem when a DOOR32.SYS caller has
 * no line. A second test pins the wording of the notes.
 */
#include "doorkit/session/drop_file_line.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/clean_state_test.h"

namespace {

using DropFileLineTest = CleanStateTest;

// The third value is true because DOOR32.SYS has a handle to name. The DOOR.SYS rows pass false,
// so their note says "names no line" instead of quoting handle -1.
DropFileLine Door32(bool remote, int handle, bool telnet) { return {"DOOR32.SYS", remote, true, handle, telnet}; }

StandardFiles Socket(bool handle_is_stdio = false) {
  StandardFiles f;
  f.stream = f.socket = true;
  // Both flags move together: a handle that is one of the standard files is also an open line.
  // Handed sets just the second.
  f.handle_is_stdio = f.handle_is_line = handle_is_stdio;
  return f;
}
StandardFiles Pipe() {
  StandardFiles f;
  f.stream = true;
  return f;
}
StandardFiles Terminal(bool handle_is_stdio = false) {
  StandardFiles f;
  f.terminal = true;
  f.handle_is_stdio = f.handle_is_line = handle_is_stdio;
  return f;
}
StandardFiles Nothing() { return {}; }
// The file's handle is an open socket or terminal of its own.
StandardFiles Handed(StandardFiles f) {
  // handle_is_stdio keeps its value, false in these rows, so handle 5 comes out as fd:5 even with
  // a socket or terminal on the standard files.
  f.handle_is_line = true;
  return f;
}

TEST_F(DropFileLineTest, TheLineTheFileNamesCheckedAgainstTheStandardFiles) {
  const struct Case {
    const char* what;
    DropFileLine said;
    StandardFiles facts;
    const char* channel;
    bool noted;
    const char* problem;
  } cases[] = {
      // What a board that runs doors on their standard files writes.
      {"0/0, socket", Door32(false, 0, false), Socket(true), "stdio+raw", false, ""},
      {"0/0, pty", Door32(false, 0, false), Terminal(true), "stdio+raw", false, ""},
      {"2/-1, socket", Door32(true, -1, true), Socket(), "stdio+telnet", true, ""},
      {"2/-1, pipe", Door32(true, -1, true), Pipe(), "stdio+raw", true, ""},
      {"2/-1, pty", Door32(true, -1, true), Terminal(), "stdio+raw", true, ""},
      {"0/-1, socket", Door32(false, -1, false), Socket(), "stdio+raw", true, ""},
      {"1/1 on the pty that is standard output", Door32(true, 1, false), Terminal(true), "stdio+raw", false, ""},
      {"2/0, the socket on standard input", Door32(true, 0, true), Socket(true), "stdio+telnet", false, ""},
      {"1/0, serial, but a socket on standard input", Door32(true, 0, false), Socket(true), "stdio+raw", true, ""},
      // A handle of its own.
      {"2/5 handed down", Door32(true, 5, true), Handed(Nothing()), "fd:5+telnet", false, ""},
      {"1/5 handed down, a terminal on stdio", Door32(true, 5, false), Handed(Terminal()), "fd:5+raw", false, ""},
      {"2/5 handed down, a socket on stdio", Door32(true, 5, true), Handed(Socket()), "fd:5+telnet", false, ""},
      // The file's handle is not a line, but standard input and output are.
      {"2/9 not open, socket", Door32(true, 9, true), Socket(), "stdio+telnet", true, ""},
      // Nothing to serve the caller on.
      {"2/-1, nothing", Door32(true, -1, true), Nothing(), "", false, "No comm handle in DOOR32.SYS (line 2)!"},
      {"2/9, nothing", Door32(true, 9, true), Nothing(), "", false, "DOOR32.SYS handle 9 is not a socket or a terminal!"},
      // A sysop's local session stays local.
      {"0/-1, terminal", Door32(false, -1, false), Terminal(), "", false, ""},
      {"0/-1, nothing", Door32(false, -1, false), Nothing(), "", false, ""},
      // DOOR.SYS names no handle.
      {"DOOR.SYS COM0: at 38400, socket", {"DOOR.SYS", true, false, -1, false}, Socket(), "stdio+raw", true, ""},
      {"DOOR.SYS COM0: at 38400, nothing", {"DOOR.SYS", true, false, -1, false}, Nothing(), "", false, ""},
      {"DOOR.SYS local, terminal", {"DOOR.SYS", false, false, -1, false}, Terminal(), "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // On the standard files telnet survives only with a socket: 2/-1 gives stdio+telnet there, but
    // stdio+raw on a pipe or pty.
    const LineChoice choice = ChooseCallerLine(c.said, c.facts);
    EXPECT_EQ(choice.channel, c.channel);
    // Just the presence of a note is compared; its text is printed if the check fails.
    EXPECT_EQ(!choice.note.empty(), c.noted) << choice.note;
    EXPECT_EQ(choice.problem, c.problem);
  }
}

// The first clause follows the file, the second the standard files. Local with handle -1 is
// reported as local, so that test comes before the one on the handle.
TEST_F(DropFileLineTest, TheNoteSaysWhatTheFileSaidAndWhatTheLineIs) {
  EXPECT_EQ(ChooseCallerLine(Door32(false, -1, false), Socket()).note,
            "DOOR32.SYS says local, but standard input and output are a socket: the caller is there");
  EXPECT_EQ(ChooseCallerLine(Door32(true, -1, true), Terminal()).note,
            "DOOR32.SYS names handle -1, but standard input and output are a terminal: the caller is there");
  EXPECT_EQ(ChooseCallerLine({"DOOR.SYS", true, false, -1, false}, Pipe()).note,
            "DOOR.SYS names no line, but standard input and output are a pipe: the caller is there");
}

}  // namespace
