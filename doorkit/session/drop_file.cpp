/*
 * Finds a drop file by environment variable or by name, loads its bytes, and ends the program with
 * a message when one cannot be used. FindDropFile and ReadDropFile only report failure to their
 * caller; FailDropFile is the one that halts.
 */
#include "doorkit/session/drop_file.h"

#include "doorkit/session/startup_message.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace {

constexpr std::size_t kMostBytesRead = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::uint8_t kReadDenyWrite = kOpenRead | kShareDenyWrite;
constexpr std::uint8_t kPlainFiles = kAttrAnyFile & ~kAttrDirectory;

}  // namespace

FoundDropFile FindDropFile(std::string_view name, std::string_view env) {
  FoundDropFile found;
  if (!env.empty()) {
    if (std::string named = GetEnv(env); !named.empty()) {
      SearchRec rec;
      if (FindFirst(named, kPlainFiles, rec) == kDosOk) {
        found.path = named;
      } else {
        // A missing named file does not fall back to the current directory; its path is kept
        // beside the flag.
        found.named_missing = true;
        found.path = named;
      }
      return found;
    }
  }
  // Boards and sysops spell the name as they like; a stale copy in another case must not
  // win over the one the board has just written.
  SearchRec rec;
  int count = 0;
  std::uint32_t newest = 0;
  for (int error = FindFirst(name, kPlainFiles, rec); error == kDosOk; error = FindNext(rec)) {
    ++count;
    // The first match is taken whatever its time, since a time of 0 would not exceed the starting
    // value. On equal times the earlier match stays.
    if (count == 1 || rec.time > newest) {
      newest = rec.time;
      found.path = rec.name;
    }
  }
  if (count > 1)
    found.note = std::to_string(count) + " files named " + std::string(name) + ": took " + found.path + ", the newest";
  return found;
}

std::string_view WithoutByteOrderMark(std::string_view bytes) {
  // substr stops at the end of the text, so input shorter than the mark simply does not match.
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

bool ReadDropFile(const std::string& path, std::string& bytes) {
  int handle = -1;
  if (DosOpen(path, kReadDenyWrite, handle) != kDosOk) return false;
  // The buffer starts at the full limit and is cut to the count actually read; bytes beyond the
  // limit are left unread.
  bytes.resize(kMostBytesRead);
  std::size_t got = 0;
  const int error = DosRead(handle, bytes.data(), bytes.size(), got);
  // The read error is held until after the close, so the handle is released on failure too.
  DosClose(handle);
  bytes.resize(got);
  bytes = std::string(WithoutByteOrderMark(bytes));
  return error == kDosOk;
}

std::string LinuxPathText(std::string_view dos_path) {
  std::string path(dos_path);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

void FailDropFile(std::string_view first, std::string_view second, std::string_view detail) {
  StartupMessage(CP437("■ ").str() + std::string(first), detail);
  if (!second.empty()) StartupMessage(CP437("■ ").str() + std::string(second));
  TextWrite(StdOutput, "\a\a\a");
  Halt(0);
}
