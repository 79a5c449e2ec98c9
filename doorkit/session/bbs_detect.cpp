/*
 * Tries the marks in a fixed order and stops at the first found, so CONFIG.RA wins even when
 * DORNODE is set.
 */
#include "doorkit/session/bbs_detect.h"

#include "doorkit/session/door32.h"
#include "doorkit/session/session.h"
#include "doorkit/session/startup_message.h"
#include "doorkit/text/text_helpers.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/runtime.h"

void DetectBbs() {
  DoorSession& s = Session();
  // A name left here means DOOR32.SYS was chosen; BbsIsRa is false for DORNODE too.
  s.Door32File.clear();
  if (FindHereOrEnvDir("Config.RA", "RA")) {
    s.BbsIsRa = true;
    return;
  }
  if (!GetEnv("DORNODE").empty()) {
    s.BbsIsRa = false;
    return;
  }
  s.Door32File = FindDoor32File();
  if (!s.Door32File.empty()) {
    s.BbsIsRa = false;
    return;
  }
  StartupMessage(CP437("■ NO BBS SYSTEM DETECTED. Halting!"));
  TextWrite(StdOutput, "\a\a\a");
  Halt(0);
}
