#include "doorkit/session/door32.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "doorkit/session/exitinfo.h"
#include "doorkit/session/session.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "platform/serial.h"

namespace {

constexpr std::string_view kFileName = "DOOR32.SYS";
constexpr std::size_t kLinesUsed = 11;
constexpr std::size_t kNameWidth = 35;
// Nothing a board writes comes near this; a bigger file is not a drop file.
constexpr std::size_t kMostBytesRead = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

constexpr std::uint8_t kReadDenyWrite = kOpenRead | kShareDenyWrite;

// Bits the BBS sets for every caller it knows nothing more about (as for DORINFO?.DEF).
constexpr std::uint8_t kUserAttrDefaults = 0x06;
constexpr std::uint8_t kUserAttr2Defaults = 0x01;

// Lines 1 to 11; a line ends at CR LF, LF or CR, the file at its end or a Ctrl-Z.
std::array<std::string, kLinesUsed + 1> SplitLines(std::string_view bytes) {
  std::array<std::string, kLinesUsed + 1> lines;
  std::size_t n = 1;
  for (std::size_t i = 0; i < bytes.size() && n <= kLinesUsed; ++i) {
    const char c = bytes[i];
    if (c == kCtrlZ) break;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ++n;
      continue;
    }
    if (lines[n].size() < 255) lines[n] += c;
  }
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A decimal number, or nothing when the text is not one.
std::optional<long long> NumberOf(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A number held within low and high; a blank or broken field gives fallback.
template <typename T>
T Held(std::string_view text, long long low, long long high, long long fallback) {
  return static_cast<T>(std::clamp(NumberOf(text).value_or(fallback), low, high));
}

std::string Name(std::string_view line) { return std::string(Trimmed(line).substr(0, kNameWidth)); }

void Fail(std::string_view first, std::string_view second = {}) {
  TextWriteLn(StdOutput, CP437("■ ").str() + std::string(first));
  if (!second.empty()) TextWriteLn(StdOutput, CP437("■ ").str() + std::string(second));
  TextWrite(StdOutput, "\a\a\a");
  Halt(0);
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  int handle = -1;
  if (DosOpen(path, kReadDenyWrite, handle) != kDosOk) return false;
  bytes.resize(kMostBytesRead);
  std::size_t got = 0;
  const int error = DosRead(handle, bytes.data(), bytes.size(), got);
  DosClose(handle);
  bytes.resize(got);
  return error == kDosOk;
}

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

// The caller's line as the file names it, unless TUVO_FOSSIL names one.
void UseLineOf(const Door32Caller& caller) {
  if (caller.comm == Door32Comm::kLocal || !GetEnv("TUVO_FOSSIL").empty()) return;
  if (!SerialHandleIsLine(caller.handle))
    Fail("DOOR32.SYS handle " + std::to_string(caller.handle) + " is not a socket or a terminal!");
  const std::string fd = "fd:" + std::to_string(caller.handle);
  SerialSetDefaultChannel(caller.comm == Door32Comm::kTelnet ? fd + "+telnet" : fd + "+raw");
}

}  // namespace

Door32Result ParseDoor32(std::string_view bytes) {
  const auto lines = SplitLines(bytes);
  const bool blank = std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return Trimmed(l).empty(); });
  if (blank) return {std::nullopt, "DOOR32.SYS is empty!"};

  Door32Caller caller;
  const std::string_view comm = Trimmed(lines[1]);
  if (comm != "0" && comm != "1" && comm != "2")
    return {std::nullopt, "Unknown comm type in DOOR32.SYS (line 1: 0 local, 1 serial, 2 telnet)!"};
  caller.comm = static_cast<Door32Comm>(comm[0] - '0');
  if (caller.comm != Door32Comm::kLocal) {
    const auto handle = NumberOf(lines[2]);
    if (!handle || *handle < 0 || *handle > 0x7FFFFFFF)
      return {std::nullopt, "No comm handle in DOOR32.SYS (line 2)!"};
    caller.handle = static_cast<int>(*handle);
  }
  caller.speed = Held<std::uint32_t>(lines[3], 0, 0xFFFFFFFF, 0);
  caller.real_name = Name(lines[6]);
  caller.handle_name = Name(lines[7]);
  if (caller.real_name.empty() && caller.handle_name.empty())
    return {std::nullopt, "DOOR32.SYS names no caller (lines 6 and 7)!"};
  caller.security = Held<std::uint16_t>(lines[8], 0, 0xFFFF, 0);
  caller.time_left = Held<std::uint16_t>(lines[9], 0, kDoor32MaxMinutes, 0);
  // RIP and "more" terminals draw ANSI; a file without the line is taken as ANSI too.
  const std::string_view emulation = Trimmed(lines[10]);
  caller.avatar = emulation == "2";
  caller.ansi = emulation != "0" && emulation != "2";
  const long long node = NumberOf(lines[11]).value_or(1);
  caller.node = static_cast<std::uint8_t>(node >= 1 && node <= 255 ? node : 1);
  return {caller, {}};
}

std::string FindDoor32File() {
  if (std::string named = GetEnv("DOOR32"); !named.empty()) {
    SearchRec rec;
    if (FindFirst(named, kAttrAnyFile & ~kAttrDirectory, rec) == kDosOk) return named;
  }
  SearchRec rec;
  if (FindFirst(kFileName, kAttrAnyFile & ~kAttrDirectory, rec) == kDosOk) return std::string(kFileName);
  return {};
}

void ReadDoor32() {
  std::string bytes;
  if (!ReadWhole(Session().Door32File, bytes))
    Fail("Error opening DOOR32.SYS!", "Tuvo requires either EXITINFO.BBS (RA), DORINFO?.DEF or DOOR32.SYS!");
  const Door32Result result = ParseDoor32(bytes);
  if (!result.caller) Fail(result.problem);
  AcceptCaller(*result.caller);
  UseLineOf(*result.caller);
}
