#include "doorkit/session/dorinfo.h"

#include <array>
#include <cstdint>
#include <string>

#include "doorkit/session/exitinfo.h"
#include "doorkit/session/session.h"
#include "doorkit/session/startup_message.h"
#include "doorkit/session/useron_image.h"
#include "doorkit/text/text_helpers.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace {

constexpr std::size_t kLinesUsed = 12;
constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kLastNameWidth = 50;  // lines 3 and 8

// Bits the BBS sets for every caller it knows nothing more about.
constexpr std::uint8_t kUserAttrDefaults = 0x06;   // UserAttr bits 1 and 2
constexpr std::uint8_t kUserAttr2Defaults = 0x01;  // UserAttr2 bit 0

constexpr std::uint8_t kReadDenyNone = kOpenRead | kShareDenyNone;  // 40h
constexpr std::uint8_t kDefaultMode = kOpenReadWrite | kShareCompat;

using Lines = std::array<Text, kLinesUsed + 1>;  // 1-based

// Value of a decimal digit; anything else counts as no digit.
int DigitValue(std::uint8_t ch) { return ch >= '0' && ch <= '9' ? ch - '0' : -1; }

// Lines first to last into lines (missing ones empty, each cut to its width).
void ReadLines(TextRec& f, Lines& lines, std::size_t last) {
  for (std::size_t n = 1; n <= last; ++n) {
    const std::size_t width = (n == 3 || n == 8) ? kLastNameWidth : kLineWidth;
    lines[n] = Text(TextReadLn(f)).Sub(0, width);
  }
}

Text JoinedName(const Text& first, const Text& last) { return Trim(first + " " + last.view()); }

std::uint16_t Low16(std::int32_t value) { return static_cast<std::uint16_t>(value); }

// Line 5: the speed is the number in front of the first blank; a line without a blank
// gives 0.
std::uint16_t SpeedOf(const Text& line) {
  const std::size_t blank = line.view().find(' ');
  if (blank == std::string_view::npos) return 0;
  return Low16(TextToInt(line.Sub(0, blank)));
}

void AcceptCaller(const Lines& lines) {
  DoorSession& s = Session();
  ExitInfoImage& rec = s.ExitInfoRecord;
  rec.SetBaudRate(SpeedOf(lines[5]));
  rec.SetWantsChat(lines[6] == "1");
  rec.SetUserName(JoinedName(lines[7], lines[8]));
  rec.SetUserLocation(lines[9]);
  const std::uint8_t terminal = lines[10].empty() ? 0 : lines[10][0];
  s.AnsiOn = terminal == '1' || terminal == '3';
  if (s.AnsiOn) rec.SetUserAttr(rec.UserAttr() | kUserAttrAnsi);
  s.AvatarOn = terminal == '2' || terminal == '3';
  if (s.AvatarOn) rec.SetUserAttr2(rec.UserAttr2() | kUserAttr2Avatar);
  rec.SetSecurity(Low16(TextToInt(lines[11])));
  rec.SetTimeLeft(Low16(TextToInt(lines[12])));

  rec.SetUserAttr(rec.UserAttr() | kUserAttrDefaults);
  rec.SetUserAttr2(rec.UserAttr2() | kUserAttr2Defaults);
  rec.SetScreenLength(23);
  rec.SetLanguageNo(1);
  rec.SetDateFormat(1);
}

void AcceptBoard(const Lines& lines) {
  BbsConfigImage& config = Session().BbsConfigRecord;
  config.SetBbsName(lines[1]);
  config.SetSysopName(JoinedName(lines[2], lines[3]));
}

// The file to read; LineNumber as its choice gives it.
std::string ChooseDorInfoFile() {
  DoorSession& s = Session();
  const std::string named = GetEnv("DORINFO");
  if (!named.empty() && !s.ConfigLoaded) {
    // A host path: kept whole, however deep the board keeps its drop files.
    constexpr std::string_view kBlanks = " \t\xFF";
    const std::size_t first = named.find_first_not_of(kBlanks);
    const std::string path =
        first == std::string::npos ? std::string() : named.substr(first, named.find_last_not_of(kBlanks) - first + 1);
    // The node is the digit in front of ".DEF": DORINFO3.DEF is node 3.
    int line = path.size() >= 5 ? DigitValue(static_cast<std::uint8_t>(path[path.size() - 5])) : -1;
    if (const std::string node = GetEnv("DORNODE"); !node.empty()) line = TextToInt(Text(node));
    s.LineNumber = static_cast<std::uint8_t>(line >= 1 && line <= 9 ? line : 1);
    return path;
  }
  if (!s.ConfigLoaded) {
    if (std::string own = DorNodeFile(); !own.empty()) {
      s.LineNumber = static_cast<std::uint8_t>(TextToInt(Text(GetEnv("DORNODE"))));
      return own;
    }
  }
  const std::string dir = s.ConfigLoaded && s.BbsConfigRecord.MultiLine() ? "" : s.BbsDir.str();
  return dir + "DorInfo1.Def";
}

}  // namespace

void ReadDorInfo() {
  DoorSession& s = Session();
  s.ComPort = 0;
  s.LineNumber = 1;

  TextRec f;
  AssignText(f, ChooseDorInfoFile());
  if (TextReset(f) != 0) {
    if (!s.ExitInfoLoaded) {
      StartupMessage(CP437("■ Error opening DORINFO?.DEF!"));
      StartupMessage(CP437("■ Tuvo requires either EXITINFO.BBS (RA) or DORINFO?.DEF!"));
      TextWrite(StdOutput, "\a\a\a");
      Halt(0);
    }
  } else {
    Lines lines;
    ReadLines(f, lines, 4);
    // "COMn": the port is the line's fourth character; a shorter line names no port.
    const int port = lines[4].size() >= 4 ? DigitValue(lines[4][3]) : -1;
    s.ComPort = static_cast<std::uint8_t>(port < 0 ? 0 : port);
    if (!(s.ExitInfoLoaded && s.ConfigLoaded)) {
      IoCheck(TextClose(f));
      IoCheck(TextReset(f));
      ReadLines(f, lines, kLinesUsed);
      if (!s.ConfigLoaded) AcceptBoard(lines);
      if (!s.ExitInfoLoaded) AcceptCaller(lines);
    }
    IoCheck(TextClose(f));
  }
  LineFromUserOn();
}

std::string DorNodeFile() {
  const DoorSession& s = Session();
  if (s.BbsIsRa || !GetEnv("DORINFO").empty()) return {};
  const std::string node = GetEnv("DORNODE");
  const int line = node.empty() ? -1 : TextToInt(Text(node));
  if (line < 1 || line > 9) return {};
  const std::string name = "DorInfo" + std::to_string(line) + ".Def";
  SearchRec rec;
  return FindFirst(name, kAttrAnyFile & ~kAttrDirectory, rec) == kDosOk ? name : std::string();
}

void LineFromUserOn() {
  DoorSession& s = Session();
  FileRec f;
  AssignFile(f, s.BbsDir.str() + "UserOn.BBS");
  FileMode = kReadDenyNone;
  const int error = FileReset(f, kUserOnBytes);
  FileMode = kDefaultMode;
  if (error != 0) return;

  const Text name = s.ExitInfoRecord.UserName();
  UserOnImage record;
  while (FileBlockRead(f, record.data(), 1) == 0) {
    if (record.NameLength() > kUserOnNameWidth) continue;
    if (record.Name().view() == name.view()) s.LineNumber = record.Node();
  }
  FileClose(f);
}
