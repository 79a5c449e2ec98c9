// DoorSession: the kit's one session state for the one caller a door serves. Its core is the
// EXITINFO.BBS image; beside it the BBS's configuration images and the kit's state variables.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "doorkit/session/byte_image.h"
#include "doorkit/session/exitinfo.h"
#include "doorkit/session/language_record.h"
#include "doorkit/session/raconfig.h"
#include "platform/bounded_text.h"
#include "platform/runtime.h"


// Replaceable behaviour: procedure slots that start-up fills with the kit's defaults.
inline constexpr std::size_t kHotKeySlots = 151;  // extended key codes 0 to 150
using HotKeyAction = void (*)();
using TimeLeftProc = void (*)(std::uint16_t time_left);        // once per used minute
using InactivityFunc = bool (*)(std::uint16_t idle_minutes);   // true: disconnect

struct DoorSession {
  ExitInfoImage ExitInfoRecord;
  BbsConfigImage BbsConfigRecord;
  ModemConfigImage ModemConfigRecord;
  LanguageRecordImage LanguageRecord;

  bool DoorActive = false;
  Text ProgramDir;  // ends in "\"
  Text BbsDir;      // empty or ends in "\"
  // The default TUVO.LOG path start-up chose, whole: it may be longer than LogFileName's
  // room in CONFIG.RA's image (see LogPath in log_file.h).
  std::string LogPath;
  bool LogFailureReported = false;  // a log that cannot be written is told once
  bool BbsIsRa = false;
  std::string Door32File;  // a board with neither CONFIG.RA nor DORNODE: its DOOR32.SYS
  std::string DoorSysFile;  // or, without DOOR32.SYS, its DOOR.SYS
  std::string DropFileNote;  // logged once the log is known: which of several files was taken
  bool ExitInfoLoaded = false;
  bool ConfigLoaded = false;
  bool ModemLoaded = false;
  bool LocalSession = false;
  std::uint8_t ComPort = 0;  // 0 = none
  std::uint8_t LineNumber = 1;
  bool AnsiOn = true;
  bool AvatarOn = false;  // wins over AnsiOn
  Text ChatStartText;
  Text ChatEndText;
  // The standard files as they were before the door's text device took them over.
  TextRec SavedInput;
  TextRec SavedOutput;
  std::array<HotKeyAction, kHotKeySlots> HotKeyTable{};
  bool SysopKeysOn = true;
  TimeLeftProc TimeLeftHook = nullptr;
  InactivityFunc InactivityHook = nullptr;
  bool TimeFrozen = false;
  bool IdleCountingOn = true;
  std::uint8_t RemoteAttr = 7;
  FileRec LangFile;  // the open .RAL file; closed while LangTextCount is 0
  std::uint16_t LangTextCount = 0;
  bool DesqviewPresent = false;
  std::uint16_t VideoSegment = 0xB800;
};

// Inline, as every key check reads the session.
extern DoorSession SessionState;
inline DoorSession& Session() { return SessionState; }
// True while DoorEnd runs: the watchdogs then end nothing, so that the session still gets
// written back.
extern bool DoorEnding;
// Back to the values before any drop file was read (and not ending).
void ResetDoorSession();
