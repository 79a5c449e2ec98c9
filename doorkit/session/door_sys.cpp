/*
 * Turns the text of a DOOR.SYS into the session's caller record and the choice of the caller's
 * line. ParseDoorSys touches no session state and returns either a caller or a message, so both
 * entry points can share it. PlanDoorSysLine uses it quietly and sets only the serial driver's
 * default channel; ReadDoorSys reads the file again, ends the program on failure, fills Session()
 * and then settles the line. Both ask LineOf, and both let a line named elsewhere win over the
 * file.
 */
#include "doorkit/session/door_sys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "doorkit/session/drop_file.h"
#include "doorkit/session/drop_file_fields.h"
#include "doorkit/session/drop_file_line.h"
#include "doorkit/session/exitinfo.h"
#include "doorkit/session/log_file.h"
#include "doorkit/session/session.h"
#include "platform/dos.h"
#include "platform/serial.h"

namespace {

constexpr std::string_view kFileName = "DOOR.SYS";
// The highest line read, the alias. DropFileLines returns one string more than this, so every
// index in ParseDoorSys exists even when the file is short.
constexpr std::size_t kLinesUsed = 36;
constexpr std::size_t kNameWidth = 35;
constexpr std::size_t kLocationWidth = 25;
constexpr long long kMostMinutes = 32767;

constexpr std::uint8_t kUserAttrDefaults = 0x06;
constexpr std::uint8_t kUserAttr2Defaults = 0x01;

// Folds only a to z, so "com1" and "COM1" match whatever the locale is.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
         });
}

// "COM1:" (the colon optional, any case); 0 for COM0: and for anything else.
std::uint8_t ComPortOf(std::string_view line) {
  line = TrimmedField(line);
  if (!line.empty() && line.back() == ':') line.remove_suffix(1);
  if (line.size() < 4 || !SameLetters(line.substr(0, 3), "COM")) return 0;
  // "COM1:" has lost its colon by now and leaves "1", port 1. "COMX" holds no number and gives 0,
  // while "COM300" is held to 255.
  return static_cast<std::uint8_t>(FieldHeld(line.substr(3), 0, 255, 0));
}

std::string Cut(std::string_view line, std::size_t width) { return std::string(TrimmedField(line).substr(0, width)); }

void AcceptCaller(const DoorSysCaller& caller) {
  DoorSession& s = Session();
  ExitInfoImage& rec = s.ExitInfoRecord;
  // The record has 16 bits for the speed: 115200 is stored as 65535, where a bare cast would wrap
  // it to 49664. A speed of 0 stays 0.
  rec.SetBaudRate(static_cast<std::uint16_t>(std::min<std::uint32_t>(caller.speed, 0xFFFF)));
  rec.SetUserName(caller.name.empty() ? caller.alias : caller.name);
  rec.SetUserHandle(caller.alias);
  rec.SetUserLocation(caller.location);
  s.AnsiOn = caller.ansi;
  // Attribute bits are OR-ed in, here and below, so bits already set in the record survive.
  if (s.AnsiOn) rec.SetUserAttr(rec.UserAttr() | kUserAttrAnsi);
  s.AvatarOn = false;
  rec.SetSecurity(caller.security);
  rec.SetTimeLeft(caller.time_left);
  rec.SetUserAttr(rec.UserAttr() | kUserAttrDefaults);
  rec.SetUserAttr2(rec.UserAttr2() | kUserAttr2Defaults);
  rec.SetScreenLength(caller.screen_length);
  rec.SetLanguageNo(1);
  rec.SetDateFormat(1);
  s.LineNumber = caller.node;
  s.ComPort = caller.com_port;
}


// A file that names a COM port names the line (the serial device); without one, a remote
// caller's line is found from the door's standard files.
LineChoice LineOf(const DoorSysCaller& caller) {
  if (caller.com_port != 0) return {};
  DropFileLine said;
  said.file = std::string(kFileName);
  // With no COM port, the speed alone tells a remote caller from a local one.
  said.remote = caller.speed != 0;
  return ChooseCallerLine(said, SerialStandardFiles(-1));
}

}  // namespace

DoorSysResult ParseDoorSys(std::string_view bytes) {
  const std::vector<std::string> lines = DropFileLines(WithoutByteOrderMark(bytes), kLinesUsed);
  if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return TrimmedField(l).empty(); }))
    return {std::nullopt, "DOOR.SYS is empty!"};
  DoorSysCaller caller;
  caller.com_port = ComPortOf(lines[1]);
  caller.speed = static_cast<std::uint32_t>(FieldHeld(lines[2], 0, 0xFFFFFFFF, 0));
  const long long node = FieldNumber(lines[4]).value_or(1);
  // A node outside 1 to 255 becomes 1 instead of the nearest bound: 300 gives 1, not 255.
  caller.node = static_cast<std::uint8_t>(node >= 1 && node <= 255 ? node : 1);
  caller.name = Cut(lines[10], kNameWidth);
  caller.location = Cut(lines[11], kLocationWidth);
  caller.alias = Cut(lines[36], kNameWidth);
  if (caller.name.empty() && caller.alias.empty()) return {std::nullopt, "DOOR.SYS names no caller (lines 10 and 36)!"};
  caller.security = static_cast<std::uint16_t>(FieldHeld(lines[15], 0, 0xFFFF, 0));
  caller.time_left = static_cast<std::uint16_t>(FieldHeld(lines[19], 0, kMostMinutes, 0));
  // GR and RIP draw ANSI; NG and 7E are plain; a file without the line is taken as ANSI.
  const std::string_view graphics = TrimmedField(lines[20]);
  caller.ansi = !SameLetters(graphics, "NG") && !SameLetters(graphics, "7E");
  const long long length = FieldHeld(lines[21], 0, 255, 23);
  // Two steps: FieldHeld turns a missing length into 23 and 300 into 255, then anything under 5
  // lines, such as 0, becomes 23 as well.
  caller.screen_length = static_cast<std::uint16_t>(length >= 5 ? length : 23);
  return {caller, {}};
}

void PlanDoorSysLine(const std::string& path) {
  if (LineNamedElsewhere()) return;
  std::string bytes;
  if (!ReadDropFile(path, bytes)) return;
  const DoorSysResult result = ParseDoorSys(bytes);
  // A file that names no caller leaves the default channel as it was.
  if (result.caller) SerialSetDefaultChannel(LineOf(*result.caller).channel);
}

void ReadDoorSys() {
  DoorSession& s = Session();
  // Logged before anything below can end the program, so the choice among several files is on
  // record even then.
  if (!s.DropFileNote.empty()) DoorLog(s.DropFileNote);
  std::string bytes;
  if (!ReadDropFile(s.DoorSysFile, bytes))
    FailDropFile("Error opening DOOR.SYS!", "Tuvo requires either EXITINFO.BBS (RA), DORINFO?.DEF, DOOR32.SYS or DOOR.SYS!",
         LinuxPathText(s.DoorSysFile));
  const DoorSysResult result = ParseDoorSys(bytes);
  // FailDropFile does not return, which is why the caller can be dereferenced below without
  // another check.
  if (!result.caller) FailDropFile(result.problem);
  AcceptCaller(*result.caller);
  // TUVO_FOSSIL or a passed socket names the line, whatever the file's comm fields say.
  if (LineNamedElsewhere()) return MakeRemote();
  UseLineChoice(LineOf(*result.caller));
}
