/*
 * Settles which board started the door by trying its marks in a fixed order, the first one found
 * winning, and leaves the answer in the Session record. DoorMain calls PlanDropFileLine before the
 * screen opens; DoorStart calls DetectBbs later, which searches afresh.
 */
#include "doorkit/session/bbs_detect.h"

#include "doorkit/session/door32.h"
#include "doorkit/session/door_sys.h"
#include "doorkit/session/drop_file.h"
#include "doorkit/session/session.h"
#include "doorkit/session/startup_message.h"
#include "doorkit/text/text_helpers.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace {

// A board with neither CONFIG.RA nor DORNODE: DOOR32.SYS first (it names the caller's
// socket), then DOOR.SYS. False when it leaves neither.
bool FindOtherDropFile(DoorSession& s) {
  const FoundDropFile door32 = FindDoor32File();
  if (!door32.path.empty()) {
    s.Door32File = door32.path;
    s.DropFileNote = door32.note;
    return true;
  }
  const FoundDropFile door_sys = FindDropFile("DOOR.SYS", {});
  if (!door_sys.path.empty()) {
    s.DoorSysFile = door_sys.path;
    s.DropFileNote = door_sys.note;
    return true;
  }
  return false;
}

}  // namespace

void DetectBbs() {
  DoorSession& s = Session();
  // PlanDropFileLine may have left paths here, and DoorStart picks its drop file reader by which
  // of them is filled.
  s.Door32File.clear();
  s.DoorSysFile.clear();
  s.DropFileNote.clear();
  if (FindHereOrEnvDir("Config.RA", "RA")) {
    s.BbsIsRa = true;
    return;
  }
  if (!GetEnv("DORNODE").empty()) {
    s.BbsIsRa = false;
    return;
  }
  if (FindOtherDropFile(s)) {
    s.BbsIsRa = false;
    return;
  }
  // DoorStart has not set DoorActive yet, so a DoorEnd run by Halt finds no session to hand back.
  StartupMessage(CP437("■ NO BBS SYSTEM DETECTED. Halting!"));
  TextWrite(StdOutput, "\a\a\a");
  Halt(0);
}

void PlanDropFileLine() {
  DoorSession& s = Session();
  // The same order as in DetectBbs, so that no line is planned from a file DetectBbs would pass
  // over.
  if (FindHereOrEnvDir("Config.RA", "RA") || !GetEnv("DORNODE").empty()) return;
  if (!FindOtherDropFile(s)) return;
  if (!s.Door32File.empty()) PlanDoor32Line(s.Door32File);
  if (!s.DoorSysFile.empty()) PlanDoorSysLine(s.DoorSysFile);
}
