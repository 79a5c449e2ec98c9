// DoorSession: the kit's one session state for the one caller a door serves. Its core is the
// EXITINFO.BBS image; beside it the BBS's configuration images and the kit's state variables.
#pragma once

#include <cstdint>

#include "doorkit/session/byte_image.h"
#include "platform/bounded_text.h"

using ExitInfoImage = ByteImage<2363>;      // EXITINFO.BBS
using BbsConfigImage = ByteImage<6331>;     // CONFIG.RA
using ModemConfigImage = ByteImage<1159>;   // MODEM.RA
using LanguageRecordImage = ByteImage<466>; // one record of LANGUAGE.RA

struct DoorSession {
  ExitInfoImage ExitInfoRecord;
  BbsConfigImage BbsConfigRecord;
  ModemConfigImage ModemConfigRecord;
  LanguageRecordImage LanguageRecord;

  bool DoorActive = false;
  Text ProgramDir;
  Text BbsDir;
  bool BbsIsRa = false;
  bool ExitInfoLoaded = false;
  bool ConfigLoaded = false;
  bool ModemLoaded = false;
  bool LocalSession = false;
  std::uint8_t ComPort = 0;
  std::uint8_t LineNumber = 1;
  bool AnsiOn = true;
  bool AvatarOn = false;
  Text ChatStartText;
  Text ChatEndText;
  bool SysopKeysOn = true;
  bool TimeFrozen = false;
  bool IdleCountingOn = true;
};

DoorSession& Session();
// Back to the values before any drop file was read.
void ResetDoorSession();
