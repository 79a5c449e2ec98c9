/*
 * Keeps the door's current activity in memory and, on a multi-line board, in a small file for the
 * other nodes. ClearActivity removes only the file and ResetNodeActivity only the remembered text,
 * so a full reset needs both.
 */
#include "doorkit/session/node_activity.h"

#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/text/text_helpers.h"
#include "platform/dos.h"

namespace {
constexpr std::size_t kActivityWidth = 70;
std::string g_activity;
}

std::string ActivityFileName() {
  const DoorSession& s = Session();
  const Text dir = s.BbsConfigRecord.ActivityDir();
  // BbsDir is joined as it stands, so it must already end in a backslash.
  const Text where = dir.empty() ? s.BbsDir : WithBackslash(dir);
  return where.str() + "UserDoes." + IntToText(s.LineNumber).str();
}

void DoorSetActivity(std::string_view activity) {
  // Stored before the multi-line test and the file work, so CurrentActivity is right even when no
  // file is written.
  g_activity = std::string(activity.substr(0, kActivityWidth));
  const std::string line = g_activity + "\r\n";
  if (!Session().BbsConfigRecord.MultiLine()) return;
  int handle = -1;
  // The activity directory is shared by every node: a link placed there must not lead the
  // write to another file.
  if (DosCreateInSharedDir(ActivityFileName(), handle) != kDosOk) return;
  std::size_t written = 0;
  (void)DosWrite(handle, line.data(), line.size(), written);
  (void)DosClose(handle);
}

void ClearActivity() { (void)DosDelete(ActivityFileName()); }

const std::string& CurrentActivity() { return g_activity; }

void ResetNodeActivity() { g_activity.clear(); }
