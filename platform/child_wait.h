// Waiting for a program the door runs. SIGCHLD wakes the wait (it blocks in poll()); a
// signal that ends the door (SIGTERM, SIGHUP, SIGINT) is passed on to the program's process
// group first, and a program still running kChildGraceMs after that is killed, so that no
// program can hold a door that is being ended. The caller's line is watched meanwhile
// without being read (the program owns its bytes): a hang-up is passed on as SIGHUP with the
// same grace, so a caller who has gone never holds the node.
#pragma once

#include <sys/types.h>

inline constexpr int kChildGraceMs = 5000;

// What tells that the caller has gone while the program has the line: the line's
// descriptors at their end (a socket's or pipe's far end closed, a terminal hung up) and,
// on a serial line with the wire, DCD going low. -1: nothing to watch.
struct LineWatch {
  int in_fd = -1;
  int out_fd = -1;
  bool dcd = false;  // DCD on in_fd is the carrier
};

// The program on a pseudo-terminal for a sysop whose terminal is a console client: what
// the program writes goes to the client, what the client sends goes to the program. When the
// client goes, the terminal hangs up (its master is closed: SIGHUP to the program's
// session). -1: no relay.
struct TerminalRelay {
  int master = -1;  // the pseudo-terminal's master, non-blocking; WaitForChild closes it
  int client = -1;  // the attached client's socket
};

// How the wait ended.
struct ChildEnd {
  int ending_signal = 0;  // the door's own signal that came meanwhile, already passed on
  bool hung_up = false;   // the caller hung up while the program ran
};

// SIGCHLD is noted from here on (call before the fork, so an early end is not missed).
void StartChildWatch();
// The previous SIGCHLD action back.
void StopChildWatch();
// Not watching, nothing noted (the pipe stays open for the process).
void ResetChildWait();

// Waits until the process has ended and reaps it. A program stopped by Ctrl-Z is continued:
// there is no job control above it to bring it back. The caller acts on a signal or a
// hang-up once the terminal and the line are back.
ChildEnd WaitForChild(pid_t pid, const LineWatch& line = {}, TerminalRelay relay = {});

// What is left of the program's process group once the program itself has ended (a job it
// put in the background, a daemon it forked without leaving the group) gets SIGHUP, and
// SIGKILL after the grace: as on DOS, nothing of a program outlives its run, and nothing
// else may hold the caller's line beside the door.
void EndProcessGroup(pid_t group);
