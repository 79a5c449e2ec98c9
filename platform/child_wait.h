// Waiting for a program the door runs. SIGCHLD wakes the wait (it blocks in poll()); a
// signal that ends the door (SIGTERM, SIGHUP, SIGINT) is passed on to the program's process
// group first, and a program still running kChildGraceMs after that is killed, so that no
// program can hold a door that is being ended.
#pragma once

#include <sys/types.h>

inline constexpr int kChildGraceMs = 5000;

// SIGCHLD is noted from here on (call before the fork, so an early end is not missed).
void StartChildWatch();
// The previous SIGCHLD action back.
void StopChildWatch();
// Not watching, nothing noted (the pipe stays open for the process).
void ResetChildWait();

// Waits until the process has ended and reaps it. A program stopped by Ctrl-Z is continued:
// there is no job control above it to bring it back. Returns the door's own signal that came
// meanwhile (0 when none), already passed on; the caller acts on it once the terminal and
// the line are back.
int WaitForChild(pid_t pid);
