// Finding and reading the drop files of boards without RemoteAccess's files (DOOR32.SYS,
// DOOR.SYS): the name in any case, the newest when a board left several spellings, a UTF-8
// byte-order mark at the start skipped.
#pragma once

#include <string>
#include <string_view>

struct FoundDropFile {
  std::string path;   // empty: none
  std::string note;   // said in the log once the log is known: which of several was taken
  bool named_missing = false;  // the environment named a file that is not there
};

// The file the environment variable env names (when env is not empty and set), else name in
// any case in the current directory; of several spellings the newest.
FoundDropFile FindDropFile(std::string_view name, std::string_view env);

// The file's bytes (at most 64 KiB, more is no drop file) without a leading byte-order mark;
// false when it cannot be opened or read.
bool ReadDropFile(const std::string& path, std::string& bytes);
// bytes without a leading UTF-8 byte-order mark.
std::string_view WithoutByteOrderMark(std::string_view bytes);
// A path for a message: the Linux form of a DOS text ("\\" as "/"), as the sysop types it.
std::string LinuxPathText(std::string_view dos_path);

// A drop file that cannot be served: says each line where the sysop looks (the local screen,
// standard error when that screen goes nowhere, the log; detail, such as the Linux path, beside
// the first), then three BEL, and ends the program with errorlevel 0.
[[noreturn]] void FailDropFile(std::string_view first, std::string_view second = {}, std::string_view detail = {});
