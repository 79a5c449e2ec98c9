// DOS EXEC on Linux: another program runs in the middle of the session and the door waits
// for it to end.
//
// The program is found by FindProgram and started with execve, never through a shell: its
// parameters are split at blanks (platform/program_lookup.h), so session data on a command
// line can never become shell syntax. Around the run:
// - the sysop's terminal is lent to it (platform/console.h): normal modes, the cursor
//   below the screen; when the door is in the foreground of its controlling terminal the
//   program gets a process group of its own as the foreground, so Ctrl-C, Ctrl-Z and window
//   size changes reach the program and not the door; afterwards the door's modes and a full
//   redraw;
// - the caller's line is lent to it (platform/serial.h) and named in TUVO_FOSSIL, so a door
//   built on this kit runs unchanged as the program: "fd:N" (or "fd:N,M") for inherited
//   descriptors, "stdio", or the device's path, with "+telnet" or "+raw" as the door uses
//   it; without a line TUVO_FOSSIL is removed;
// - its standard input, output and error are the door's, except that when the caller's line
//   is the door's standard input and output and the sysop has a terminal, they are the
//   sysop's terminal (the caller then reaches the program only through TUVO_FOSSIL, and a
//   command interpreter run for the sysop is never handed to the caller);
// - a signal that ends the door is passed on to the program first (platform/child_wait.h)
//   and acted on once the terminal and the line are back.
#pragma once

#include <string>
#include <string_view>

struct ExecOutcome {
  bool started = false;
  std::string failure;  // why the program could not be started
};

// Runs program (a DOS or Linux path, or a bare name) with the parameter text and returns
// when it has ended; its exit code is not looked at. A program that cannot be started
// returns at once with the reason.
ExecOutcome ExecProgram(std::string_view program, std::string_view parameters);
