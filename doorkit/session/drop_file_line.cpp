/*
 * Weighs what a drop file says about the caller's line against what the door's handles really are,
 * then puts the result into the session. ChooseCallerLine only computes a LineChoice: the first of
 * its tests that holds decides. UseLineChoice acts on it and, through UseRemoteLine, sets the
 * serial default channel and the session's speed and port.
 */
#include "doorkit/session/drop_file_line.h"

#include "doorkit/session/drop_file.h"
#include "doorkit/session/log_file.h"
#include "doorkit/session/session.h"
#include "platform/dos.h"
#include "platform/serial.h"

namespace {

// The speed shown for a remote caller whose board wrote none.
constexpr std::uint16_t kRemoteSpeed = 38400;

// Telnet needs both signs: on a pipe, a file that says telnet still gives "stdio+raw".
std::string Stdio(const DropFileLine& said, const StandardFiles& facts) {
  return said.telnet && facts.socket ? "stdio+telnet" : "stdio+raw";
}

std::string WhatStdioIs(const StandardFiles& facts) {
  if (facts.socket) return "a socket";
  if (facts.stream) return "a pipe";
  return "a terminal";
}

std::string WhatTheFileSays(const DropFileLine& said) {
  if (!said.remote) return said.file + " says local";
  if (!said.has_handle) return said.file + " names no line";
  return said.file + " names handle " + std::to_string(said.handle);
}

}  // namespace

LineChoice ChooseCallerLine(const DropFileLine& said, const StandardFiles& facts) {
  LineChoice choice;
  const bool stdio_is_line = facts.stream || facts.terminal;
  // The remote flag is not asked here, so a file that says local but names a standard handle also
  // gets a channel.
  if (said.handle >= 0 && facts.handle_is_stdio && stdio_is_line) {
    choice.channel = Stdio(said, facts);
    // A serial line that is a socket: served as the file asks (raw), but worth a word.
    if (said.remote && !said.telnet && facts.socket)
      choice.note = said.file + " says serial, but handle " + std::to_string(said.handle) +
                    " is a socket: the caller is there, without telnet";
    return choice;
  }
  if (said.remote && said.handle >= 0 && facts.handle_is_line) {
    const std::string fd = "fd:" + std::to_string(said.handle);
    choice.channel = said.telnet ? fd + "+telnet" : fd + "+raw";
    return choice;
  }
  // A terminal alone proves nothing for a file that says local, since a local door has one too; a
  // socket or pipe does.
  if (facts.stream || (said.remote && facts.terminal)) {
    choice.channel = Stdio(said, facts);
    choice.note = WhatTheFileSays(said) + ", but standard input and output are " + WhatStdioIs(facts) +
                  ": the caller is there";
    return choice;
  }
  // Without a handle field no problem is raised, and the empty choice leaves the line to the
  // file's COM port.
  if (said.remote && said.has_handle) {
    choice.problem = said.handle < 0 ? "No comm handle in " + said.file + " (line 2)!"
                                     : said.file + " handle " + std::to_string(said.handle) +
                                           " is not a socket or a terminal!";
  }
  return choice;
}

void UseRemoteLine(const std::string& channel) {
  SerialSetDefaultChannel(channel);
  MakeRemote();
}

void MakeRemote() {
  DoorSession& s = Session();
  // A speed of 0 means a local session, so it must not stay; a speed or port already set is kept.
  if (s.ExitInfoRecord.BaudRate() == 0) s.ExitInfoRecord.SetBaudRate(kRemoteSpeed);
  if (s.ComPort == 0) s.ComPort = 1;
}

bool LineNamedElsewhere() { return !GetEnv("TUVO_FOSSIL").empty() || SerialPassedSocket(); }

void UseLineChoice(const LineChoice& line) {
  if (!line.problem.empty()) FailDropFile(line.problem);
  if (!line.note.empty()) DoorLog(line.note);
  if (!line.channel.empty()) UseRemoteLine(line.channel);
}
