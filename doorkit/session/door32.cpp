#include "doorkit/session/door32.h"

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

constexpr std::string_view kFileName = "DOOR32.SYS";
constexpr std::size_t kLinesUsed = 11;
constexpr std::size_t kNameWidth = 35;

// Bits the BBS sets for every caller it knows nothing more about (as for DORINFO?.DEF).
constexpr std::uint8_t kUserAttrDefaults = 0x06;
constexpr std::uint8_t kUserAttr2Defaults = 0x01;

std::string Name(std::string_view line) { return std::string(TrimmedField(line).substr(0, kNameWidth)); }

void AcceptCaller(const Door32Caller& caller) {
  DoorSession& s = Session();
  ExitInfoImage& rec = s.ExitInfoRecord;
  const bool remote = caller.comm != Door32Comm::kLocal;
  const std::uint32_t speed = caller.speed != 0 ? caller.speed : kDoor32RemoteSpeed;
  // The record has 16 bits for the speed: a faster line shows as the fastest it can hold,
  // never as a wrapped (or zero, "local") number.
  rec.SetBaudRate(remote ? static_cast<std::uint16_t>(std::min<std::uint32_t>(speed, 0xFFFF)) : 0);
  rec.SetUserName(caller.real_name.empty() ? caller.handle_name : caller.real_name);
  rec.SetUserHandle(caller.handle_name);
  s.AnsiOn = caller.ansi;
  if (s.AnsiOn) rec.SetUserAttr(rec.UserAttr() | kUserAttrAnsi);
  s.AvatarOn = caller.avatar;
  if (s.AvatarOn) rec.SetUserAttr2(rec.UserAttr2() | kUserAttr2Avatar);
  rec.SetSecurity(caller.security);
  rec.SetTimeLeft(caller.time_left);
  rec.SetUserAttr(rec.UserAttr() | kUserAttrDefaults);
  rec.SetUserAttr2(rec.UserAttr2() | kUserAttr2Defaults);
  rec.SetScreenLength(23);
  rec.SetLanguageNo(1);
  rec.SetDateFormat(1);
  s.LineNumber = caller.node;
  s.ComPort = remote ? 1 : 0;
}

DropFileLine LineSaidBy(const Door32Caller& caller) {
  DropFileLine said;
  said.file = std::string(kFileName);
  said.remote = caller.comm != Door32Comm::kLocal;
  said.has_handle = true;
  said.handle = caller.handle;
  said.telnet = caller.comm == Door32Comm::kTelnet;
  return said;
}

// Whether the door's own settings name the line: then the file's comm fields are not read.

}  // namespace

Door32Result ParseDoor32(std::string_view bytes) {
  const auto lines = DropFileLines(WithoutByteOrderMark(bytes), kLinesUsed);
  const bool blank = std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return TrimmedField(l).empty(); });
  if (blank) return {std::nullopt, "DOOR32.SYS is empty!"};

  Door32Caller caller;
  const std::string_view comm = TrimmedField(lines[1]);
  if (comm != "0" && comm != "1" && comm != "2")
    return {std::nullopt, "Unknown comm type in DOOR32.SYS (line 1: 0 local, 1 serial, 2 telnet)!"};
  caller.comm = static_cast<Door32Comm>(comm[0] - '0');
  // A blank, broken or negative handle is none: whether the caller is then on standard input
  // and output is the line's choice (doorkit/session/drop_file_line.h).
  const auto handle = FieldNumber(lines[2]);
  caller.handle = handle && *handle >= 0 && *handle <= 0x7FFFFFFF ? static_cast<int>(*handle) : -1;
  caller.speed = static_cast<std::uint32_t>(FieldHeld(lines[3], 0, 0xFFFFFFFF, 0));
  caller.real_name = Name(lines[6]);
  caller.handle_name = Name(lines[7]);
  if (caller.real_name.empty() && caller.handle_name.empty())
    return {std::nullopt, "DOOR32.SYS names no caller (lines 6 and 7)!"};
  caller.security = static_cast<std::uint16_t>(FieldHeld(lines[8], 0, 0xFFFF, 0));
  caller.time_left = static_cast<std::uint16_t>(FieldHeld(lines[9], 0, kDoor32MaxMinutes, 0));
  // RIP and "more" terminals draw ANSI; a file without the line is taken as ANSI too.
  const std::string_view emulation = TrimmedField(lines[10]);
  caller.avatar = emulation == "2";
  caller.ansi = emulation != "0" && emulation != "2";
  const long long node = FieldNumber(lines[11]).value_or(1);
  caller.node = static_cast<std::uint8_t>(node >= 1 && node <= 255 ? node : 1);
  return {caller, {}};
}

FoundDropFile FindDoor32File() { return FindDropFile(kFileName, "DOOR32"); }

LineChoice Door32LineChoice(const Door32Caller& caller) {
  return ChooseCallerLine(LineSaidBy(caller), SerialStandardFiles(caller.handle));
}

void PlanDoor32Line(const std::string& path) {
  if (LineNamedElsewhere()) return;
  std::string bytes;
  if (!ReadDropFile(path, bytes)) return;
  const Door32Result result = ParseDoor32(bytes);
  if (result.caller) SerialSetDefaultChannel(Door32LineChoice(*result.caller).channel);
}

void ReadDoor32() {
  DoorSession& s = Session();
  if (!s.DropFileNote.empty()) DoorLog(s.DropFileNote);
  std::string bytes;
  if (!ReadDropFile(s.Door32File, bytes))
    FailDropFile("Error opening DOOR32.SYS!", "Tuvo requires either EXITINFO.BBS (RA), DORINFO?.DEF or DOOR32.SYS!",
         LinuxPathText(s.Door32File));
  const Door32Result result = ParseDoor32(bytes);
  if (!result.caller) FailDropFile(result.problem);
  AcceptCaller(*result.caller);
  // TUVO_FOSSIL or a passed socket names the line, whatever the file's comm fields say.
  if (LineNamedElsewhere()) return MakeRemote();
  UseLineChoice(Door32LineChoice(*result.caller));
}
