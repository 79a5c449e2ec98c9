/*
 * Builds the door session in one pass: the board is detected and its configuration loaded, the
 * drop file read, then the caller's line, the text device and the status page set up from what was
 * read. The steps share the Session record and later ones use fields that earlier ones filled, so
 * their order matters.
 */
#include <string>

#include "doorkit/console/default_hooks.h"
#include "doorkit/console/hot_keys.h"
#include "doorkit/console/console_socket_offer.h"
#include "doorkit/console/status_line.h"
#include "doorkit/door.h"
#include "doorkit/session/bbs_config.h"
#include "doorkit/session/bbs_detect.h"
#include "doorkit/session/door32.h"
#include "doorkit/door_start_end.h"
#include "doorkit/door_start_state.h"
#include "doorkit/session/door_data_dir.h"
#include "doorkit/session/door_sys.h"
#include "doorkit/session/dorinfo.h"
#include "doorkit/session/exitinfo_file.h"
#include "doorkit/session/language.h"
#include "doorkit/session/raconfig.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/door_device.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/send_watch.h"
#include "doorkit/terminal/video_setup.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/serial.h"


void DoorStart() {
  DoorSession& s = Session();
  // A second call changes nothing: starting again would clear the caller's record as the
  // session changed it (and no record would be written back) and undo the door's hot keys.
  if (s.DoorActive) return;
  ConsoleSetBreakChecking(false);
  SerialSetBreakChecking(false);
  s.ExitInfoLoaded = false;
  s.ConfigLoaded = false;

  const std::string program = ParamStr(0);
  const std::size_t last_backslash = program.rfind('\\');
  // The backslash is kept: "C:\DOORS\GAME.EXE" gives "C:\DOORS\", and a name without one gives an
  // empty text.
  s.ProgramDir = Text(last_backslash == std::string::npos ? std::string() : program.substr(0, last_backslash + 1));

  s.ExitInfoRecord.Clear();
  s.BbsConfigRecord.Clear();
  DetectBbs();
  // Needs ProgramDir for its fallback. On a RemoteAccess board LoadBbsConfig then clears the
  // record and fills it anew.
  SetConfigDefaults(DoorDataDir().empty() ? s.ProgramDir.str() : DoorDataDir());

  VideoSetup();
  if (s.BbsIsRa) LoadBbsConfig();
  s.AnsiOn = true;

  InstallDefaultHotKeys();
  InstallConsoleHooks();
  s.SysopKeysOn = true;
  s.IdleCountingOn = true;
  s.TimeFrozen = false;

  // From here on DoorEnd has a session to hand back, so an exit while the drop files are read
  // still goes through EndSession.
  s.DoorActive = true;

  TextAttr = 7;
  s.RemoteAttr = 7;
  LocalClrScr();

  ReadExitInfo();
  // DetectBbs fills at most one of these two paths; with both empty the caller comes from DORINFO.
  if (!s.Door32File.empty()) {
    ReadDoor32();
  } else if (!s.DoorSysFile.empty()) {
    ReadDoorSys();
  } else {
    ReadDorInfo();
  }
  SelectLanguage();
  s.ChatStartText = DoorLangText(69);
  s.ChatEndText = DoorLangText(71);
  s.LocalSession = s.ExitInfoRecord.BaudRate() == 0;

  if (!s.LocalSession && !s.ExitInfoRecord.UserName().empty()) {
    // ComPort counts from 1, the port number here from 0: COM1 becomes 0.
    SetFossilPort(static_cast<std::uint16_t>(s.ComPort - 1));
    SerialSetAvatarCommands(s.AvatarOn);
    FossilInit();
    InstallSendWatch();
  }
  InstallDoorDevice();
  // Set only once the device is in, since EndSession puts SavedInput and SavedOutput back on this
  // mark.
  DoorDeviceInstalled = true;
  // Whatever page the drop file names, none is shown yet: the first one takes lines 24
  // and 25 from the caller's window.
  s.ExitInfoRecord.SetStatusPage(10);
  DoorStatusPage(11);
  InstallDefaultHooks();
  OfferConsoleSocket();
  FileMode = 2;
  DoorSetActivity("Using a door created with Tuvo v3.00");
  DoorClrScr();
}
