#include "doorkit/door_start_end.h"

#include <string>

#include "doorkit/console/console_socket_offer.h"
#include "doorkit/console/status_line.h"
#include "doorkit/session/node_activity.h"
#include "doorkit/door_start_state.h"
#include "doorkit/session/exitinfo_file.h"
#include "doorkit/session/language.h"
#include "doorkit/session/log_file.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/text/text_helpers.h"
#include "platform/cp437.h"
#include "platform/runtime.h"
#include "platform/speaker.h"

bool DoorDeviceInstalled = false;

namespace {

// The location is the run time's ErrorAddr: on this platform the segment is 0 and the
// offset is what the failing operation passed to RunError (the error number itself when it
// named no place), so the line still tells the error and where it was raised.
std::string Hex4(std::uint16_t word) {
  return HexByte(static_cast<std::uint8_t>(word >> 8)).str() + HexByte(static_cast<std::uint8_t>(word)).str();
}

void EndSession() {
  DoorSession& s = Session();
  DoorStatusPage(10);
  if (ExitCode > 0 && ErrorAddrSet) {
    // What failed and where, after the line the BBS's log readers know.
    const std::string failed = FileFailureText();
    DoorLog("Runtime error " + std::to_string(ExitCode) + " at " + Hex4(ErrorAddr.segment) + ":" +
            Hex4(ErrorAddr.offset) + " within door, back to the BBS." +
            (failed.empty() ? std::string() : " (" + cp437::FromUtf8Runtime(failed) + ")"));
  }
  if (CarrierDetect()) {
    TextFlush(StdOutput);
    WaitOutputSent();
  }
  if (!s.LocalSession) FossilDeinit();
  WriteExitInfo();
  CloseLanguage();
  if (DoorDeviceInstalled) {
    StdInput = s.SavedInput;
    StdOutput = s.SavedOutput;
    DoorDeviceInstalled = false;
  }
  ClearActivity();
  WithdrawConsoleSocket();
}

}  // namespace

// Once the session is handed back it is over, also when the write-back ended the program:
// what a door still calls afterwards acts on the local screen alone, as before DoorStart,
// and a second DoorEnd does nothing.
void DoorEnd() {
  DoorEnding = true;
  try {
    if (Session().DoorActive) EndSession();
  } catch (...) {
    Session().DoorActive = false;
    NoSound();
    DoorEnding = false;
    throw;
  }
  Session().DoorActive = false;
  NoSound();
  DoorEnding = false;
}

void RegisterDoorEnd() { AddExitProc(DoorEnd); }

void ResetDoorStartEnd() { DoorDeviceInstalled = false; }
