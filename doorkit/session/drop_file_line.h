// The caller's line a drop file names, checked against the line the door really has. Boards
// that run their doors on standard input and output still write DOOR32.SYS or DOOR.SYS,
// often with "local" or a handle of -1; and a board on a pseudo-terminal may name the
// terminal's own descriptor. The rules, in order (TUVO_FOSSIL and passed sockets come first
// and never get here):
//   1. a handle that is standard input or output, while they are a socket, pipe or
//      terminal: the caller is on standard input and output (telnet only on a socket the
//      file calls telnet);
//   2. a remote caller on a handle that is an open socket or terminal: that descriptor;
//   3. no line of the file's own (local, handle -1, a handle that is not open) while
//      standard input and output are a socket or a pipe: the caller is there;
//   4. a remote caller without a usable handle while standard input and output are a
//      terminal: the caller is on that terminal;
//   5. a remote caller without a usable handle otherwise: the file is refused;
//   6. otherwise a local session.
#pragma once

#include <string>

#include "platform/serial.h"

struct DropFileLine {
  std::string file;      // "DOOR32.SYS", for the messages
  bool remote = false;   // the file names a caller on a line
  bool has_handle = false;  // the file has a handle field at all (DOOR.SYS has none)
  int handle = -1;
  bool telnet = false;   // the file says the line speaks telnet
};

struct LineChoice {
  std::string channel;  // a TUVO_FOSSIL value; empty: local, or the file's COM port
  std::string note;     // one log line when the door's own files overruled the drop file
  std::string problem;  // the file cannot be served (the message, without "■ ")
};

LineChoice ChooseCallerLine(const DropFileLine& said, const StandardFiles& facts);

// The session is a remote caller's on channel (the serial driver's default), also when the
// file said local: a speed of 0 becomes the usual remote speed.
void UseRemoteLine(const std::string& channel);
// The same without a channel of the file's: the line TUVO_FOSSIL or a passed socket names.
void MakeRemote();
// True when TUVO_FOSSIL or a socket passed by systemd names the caller's line: it then wins
// over whatever the drop file's comm fields say.
bool LineNamedElsewhere();
// Takes the line chosen from the drop file: a problem ends the program (FailDropFile), a note
// goes to the log, a channel makes the session remote on it.
void UseLineChoice(const LineChoice& line);
