#include "doorkit/session/exitinfo_file.h"

#include <algorithm>
#include <array>

#include "doorkit/session/dorinfo.h"
#include "doorkit/session/exitinfo.h"
#include "doorkit/session/session.h"
#include "doorkit/session/startup_message.h"
#include "doorkit/text/text_helpers.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace {

// What a read of EXITINFO.BBS leaves in the session, given the bytes read from the start of
// the file: they replace the first bytes of ExitInfoRecord (a short file leaves the rest as
// it was, a longer one gives only its first 2363 bytes), then a TimeLeft of 0 becomes 1, the
// terminal flags follow UserAttr and UserAttr2, and ExitInfoLoaded is set.
void AcceptExitInfo(const std::uint8_t* bytes, std::size_t count) {
  DoorSession& s = Session();
  ExitInfoImage& rec = s.ExitInfoRecord;
  std::copy_n(bytes, std::min(count, ExitInfoImage::kSize), rec.data());
  // A caller with no time left would be thrown out before the door could show anything.
  if (rec.TimeLeft() == 0) rec.SetTimeLeft(1);
  s.AnsiOn = (rec.UserAttr() & kUserAttrAnsi) != 0;
  s.AvatarOn = (rec.UserAttr2() & kUserAttr2Avatar) != 0;
  s.ExitInfoLoaded = true;
}

constexpr std::string_view kFileName = "ExitInfo.BBS";

// The BBS keeps its own handles on the file: read denying writers, write back denying all.
constexpr std::uint8_t kReadMode = kOpenRead | kShareDenyWrite;       // 20h
constexpr std::uint8_t kWriteMode = kOpenReadWrite | kShareDenyAll;   // 12h
constexpr std::uint8_t kDefaultMode = kOpenReadWrite | kShareCompat;  // 2

// Opens an existing file with the given mode; later opens use the default mode again.
int OpenWithMode(FileRec& f, std::uint8_t mode, std::uint16_t rec_size) {
  FileMode = mode;
  const int error = FileReset(f, rec_size);
  FileMode = kDefaultMode;
  return error;
}

}  // namespace

std::string ExitInfoDir() {
  const DoorSession& s = Session();
  if (s.ConfigLoaded && s.BbsConfigRecord.MultiLine()) return {};
  return s.BbsDir.str();
}

void ReadExitInfo() {
  if (!GetEnv("DORINFO").empty()) return;  // the session comes from the file DORINFO names
  if (!Session().Door32File.empty() || !Session().DoorSysFile.empty()) return;  // or DOOR32.SYS, DOOR.SYS

  FileRec f;
  AssignFile(f, ExitInfoDir() + std::string(kFileName));
  if (OpenWithMode(f, kReadMode, 1) != 0) {
    // A board marked by DORNODE alone that left its DORINFO<node>.DEF here has no
    // EXITINFO.BBS: the caller comes from that file.
    if (!DorNodeFile().empty()) return;
    StartupMessage(CP437("■ Error opening EXITINFO.BBS!"));
    Halt(0);
  }
  std::array<std::uint8_t, ExitInfoImage::kSize> bytes{};
  std::size_t got = 0;
  if (const int error = FileBlockRead(f, bytes.data(), bytes.size(), &got); error != 0) {
    FileClose(f);
    RunError(error);
  }
  IoCheck(FileClose(f));
  AcceptExitInfo(bytes.data(), got);
}

void WriteExitInfo() {
  DoorSession& s = Session();
  // A session from a DORINFO file has no EXITINFO.BBS to go back to.
  if (s.ExitInfoRecord.UserName().empty() || !s.ExitInfoLoaded) return;

  const std::string path = ExitInfoDir() + std::string(kFileName);
  FileRec f;
  AssignFile(f, path);
  if (OpenWithMode(f, kWriteMode, ExitInfoImage::kSize) != 0) {
    StartupMessage("Error while opening: " + path + " (Write)");
    StartupMessage("Please check this out and run again.");
    TextWrite(StdOutput, "\a\a\a");
    Halt(0);
  }
  s.ExitInfoRecord.SetTimeOfCreation(NowText(false, false));
  if (const int error = FileBlockWrite(f, s.ExitInfoRecord.data(), 1); error != 0) {
    FileClose(f);
    RunError(error);
  }
  IoCheck(FileClose(f));
}
