// The user's terminal as the PC's screen and keyboard: raw mode, the presenter that mirrors
// video memory onto it, and the key input. Whatever way the program ends (normal end,
// Halt, run-time error, a signal, an exception), the terminal is given back as it was:
// its modes, a visible cursor, default colours; what the program left on its screen stays.
#pragma once

#include <string>

enum class ConsoleTarget {
  kAuto,  // standard output when it is a terminal, else nothing
  kTty,   // /dev/tty (when the caller's line uses standard input and output); nothing
          // when /dev/tty is that same line
  kNone,  // no terminal: nothing drawn, no local keys
  kSocket,  // no terminal here: the door serves its screen on a socket a sysop attaches to
            // (platform/console_socket.h); opening it draws nothing
};

// The target TUVO_CONSOLE asks for ("none", "tty", "socket", "socket:PATH"), else kAuto.
ConsoleTarget ConsoleTargetFromEnv();
// The PATH of "socket:PATH" (empty for plain "socket" or another target).
std::string ConsoleSocketPathFromEnv();

// The size of the terminal a target stands for, without opening the console (so a program
// can refuse a small terminal before anything on it changes); false when there is no
// terminal. A terminal that does not know its size gives 0x0.
bool ConsoleTerminalSize(ConsoleTarget target, int& columns, int& rows);

// Opens the terminal, switches it to raw mode, attaches the presenter and the key input.
// What the terminal showed moves up into its scrollback; no alternate screen is used, so
// what the program leaves on its screen is still there at the shell prompt.
// Returns false (and draws nothing) when there is no terminal; when standard output is not
// one while standard input is (the screen piped away), standard error says so.
bool ConsoleOpen(ConsoleTarget target);
// Draws what is left (in the default palette, so that a fade broken off leaves the screen
// readable; waiting a few seconds at most for a slow terminal), gives the terminal back:
// default colours, the cursor shown on the line below what was drawn, the modes as found. Safe to call twice. RunProgram calls it
// after the exit procedures; exit() and std::terminate reach it too, and fatal signals
// (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT) restore the modes on their own,
// async-signal-safe path before the signal goes on to its previous action.
void ConsoleClose();
// Closed and back to program start (for tests).
void ResetConsole();
bool ConsoleIsOpen();

// Lends the terminal to another program while the door waits for it: what is drawn is
// brought up to date, default colours, the cursor shown on the line below the screen, the
// modes as found. Returns the terminal's descriptor, -1 when there is none.
int ConsoleLend();
// Takes the terminal back: the door's modes again, its size read again, and the whole
// screen drawn anew on a cleared terminal (what the program left goes up into the
// scrollback, as at opening).
void ConsoleTakeBack();

// Draws the cells that changed since the last drawing, the cursor and pending beeps,
// without blocking: while the terminal has not taken the last frame, this one is left out
// (platform/terminal_feed.h). A window-size change (SIGWINCH) draws the whole screen again
// at the top left of the cleared terminal; a terminal smaller than 80x25 shows one line
// saying so until it is large enough again.
void PresentScreen();

// The terminal's size now (0 when none).
int ConsoleColumns();
int ConsoleRows();

// Ctrl-C as a signal (the original's Ctrl-Break checking, on at start) or as the key 03h.
// Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\ are always keys, as on the PC.
void ConsoleSetBreakChecking(bool on);
