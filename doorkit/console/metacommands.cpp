/*
 * Turns a configured command line into the one to run. ExpandMetacommands walks it once and asks
 * Replacement about each "*" that has a character after it; the values are read from the session
 * at that moment. SplitCommandLine is a separate step that cuts a line into program and
 * parameters.
 */
#include "doorkit/console/metacommands.h"

#include <cctype>
#include <optional>

#include "doorkit/session/session.h"
#include "platform/dos.h"

namespace {

std::string_view FirstName(std::string_view name) {
  const auto space = name.find(' ');
  return space == std::string_view::npos ? name : name.substr(0, space);
}

// The cut is at the first blank, so "A B C" gives "A" and "B C"; a name of one word is both first
// and last name.
std::string_view LastName(std::string_view name) {
  const auto space = name.find(' ');
  return space == std::string_view::npos ? name : name.substr(space + 1);
}

// What "*" and letter stand for; nothing for a letter that is no metacommand.
std::optional<std::string> Replacement(char letter) {
  const DoorSession& s = Session();
  const ExitInfoImage& record = s.ExitInfoRecord;
  const Text name = record.UserName();
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'B': return std::to_string(record.BaudRate());
    case 'C': return CommandInterpreter();
    case 'F': return std::string(FirstName(name.view()));
    case 'G': return s.AnsiOn ? "1" : "0";
    case 'L': return std::string(LastName(name.view()));
    // An empty text is still a replacement, so the pair disappears, whereas nullopt leaves the "*"
    // in place.
    case 'M': return std::string();
    case 'N': return std::to_string(s.LineNumber);
    case 'P': return std::to_string(s.ComPort);
    case 'R': return std::to_string(record.UserRecordNo());
    case 'T': return std::to_string(record.TimeLeft());
    default: return std::nullopt;
  }
}

}  // namespace

std::string CommandInterpreter() {
  for (const char* name : {"COMSPEC", "SHELL"})
    if (std::string value = GetEnv(name); !value.empty()) return value;
  return "/bin/sh";
}

Text ExpandMetacommands(std::string_view command_line) {
  Text expanded;
  for (std::size_t i = 0; i < command_line.size(); ++i) {
    const std::optional<std::string> replacement =
        command_line[i] == '*' && i + 1 < command_line.size() ? Replacement(command_line[i + 1]) : std::nullopt;
    if (replacement) {
      expanded += std::string_view(*replacement).substr(0, kMetacommandRoom);
      ++i;
    } else {
      expanded += command_line[i];
    }
  }
  return expanded;
}

CommandLineParts SplitCommandLine(std::string_view command_line) {
  const auto space = command_line.find(' ');
  // Only the one blank at the cut is dropped; further blanks stay at the front of the parameters.
  if (space == std::string_view::npos) return {std::string(command_line), {}};
  return {std::string(command_line.substr(0, space)), std::string(command_line.substr(space + 1))};
}
