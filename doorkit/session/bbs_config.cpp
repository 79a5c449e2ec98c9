#include "doorkit/session/bbs_config.h"

#include <cstdint>
#include <string>

#include "doorkit/session/session.h"
#include "doorkit/session/startup_message.h"
#include "doorkit/text/text_helpers.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace {

constexpr std::uint8_t kReadDenyWrite = kOpenRead | kShareDenyWrite;  // 20h
constexpr std::uint8_t kDefaultMode = kOpenReadWrite | kShareCompat;  // 2

// Opens here_name in the current directory, else BbsDir + dir_name, as a file of bytes that
// others may read but not write meanwhile.
bool OpenHereOrInBbsDir(FileRec& f, std::string_view here_name, std::string_view dir_name) {
  FileMode = kReadDenyWrite;
  AssignFile(f, here_name);
  bool opened = FileReset(f, 1) == 0;
  if (!opened) {
    AssignFile(f, Session().BbsDir.str() + std::string(dir_name));
    opened = FileReset(f, 1) == 0;
  }
  FileMode = kDefaultMode;
  return opened;
}

// Up to size bytes from the start of the open file into image; a shorter file fills only its
// own length.
void ReadImage(FileRec& f, std::uint8_t* image, std::size_t size) {
  std::size_t got = 0;
  if (const int error = FileBlockRead(f, image, size, &got); error != 0) {
    FileClose(f);
    RunError(error);
  }
  IoCheck(FileClose(f));
}

}  // namespace

void SetConfigDefaults(std::string_view log_dir) {
  DoorSession& s = Session();
  BbsConfigImage& config = s.BbsConfigRecord;
  // The path is kept whole for the log itself; LogFileName holds what its room takes.
  s.LogPath = std::string(log_dir) + "TUVO.LOG";
  config.SetLogFileName(s.LogPath);
  config.SetStatusBg(7);
  config.SetWantsChatFg(7);
}

void LoadBbsConfig() {
  DoorSession& s = Session();
  s.BbsDir = Text(GetEnv("RA"));
  if (!s.BbsDir.empty()) s.BbsDir = WithBackslash(s.BbsDir);
  s.BbsConfigRecord.Clear();
  s.ModemConfigRecord.Clear();

  FileRec f;
  if (OpenHereOrInBbsDir(f, "Config.Ra", "Config.RA")) {
    ReadImage(f, s.BbsConfigRecord.data(), BbsConfigImage::kSize);
    s.ConfigLoaded = true;
    s.LogPath.clear();  // the board's own log, as CONFIG.RA stores it
    s.BbsDir = WithBackslash(s.BbsConfigRecord.SystemDir());
  } else {
    StartupMessage(CP437("■ Error opening CONFIG.RA!"));
    SetConfigDefaults(s.BbsDir.view());
  }

  if (OpenHereOrInBbsDir(f, "Modem.Ra", "Modem.RA")) {
    ReadImage(f, s.ModemConfigRecord.data(), ModemConfigImage::kSize);
    s.ModemLoaded = true;
  } else {
    StartupMessage(CP437("■ Error opening MODEM.RA"));
  }

  LocalScreen().direct_video = s.BbsConfigRecord.DirectVideoOn() && !s.DesqviewPresent;
  LocalScreen().check_snow = s.BbsConfigRecord.SnowCheckOn();
}
