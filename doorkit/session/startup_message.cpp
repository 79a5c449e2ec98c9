/*
 * Sends one start-up line to the local screen, then standard error when that reaches the sysop,
 * then the log.
 */
#include "doorkit/session/startup_message.h"

#include <string>

#include "doorkit/door.h"
#include "doorkit/session/log_file.h"
#include "platform/cp437.h"
#include "platform/runtime.h"
#include "platform/standard_error.h"

void StartupMessage(std::string_view text, std::string_view detail) {
  TextWriteLn(StdOutput, text);
  std::string full(text);
  if (!detail.empty()) full += " (" + std::string(detail) + ")";
  // Only this copy is converted to UTF-8; DoorLog gets the bytes unconverted.
  if (StandardErrorReachesSysop()) WriteStandardErrorLine(cp437::ToUtf8(full));
  DoorLog(full);
}

void DoorStartupMessage(std::string_view text) { StartupMessage(text); }
