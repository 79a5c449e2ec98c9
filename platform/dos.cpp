#include "platform/dos.h"

#include <cstdlib>
#include <string>

// First form: plain paths only.
std::string HostPath(std::string_view dos_path) {
  std::string p(dos_path);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}
std::string DosPathOf(std::string_view host_path) {
  std::string p(host_path);
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}
int DosOpen(std::string_view, std::uint8_t, int&) { return kDosFileNotFound; }
int DosCreate(std::string_view, int&) { return kDosAccessDenied; }
int DosRead(int, void*, std::size_t, std::size_t&) { return kDosInvalidHandle; }
int DosWrite(int, const void*, std::size_t, std::size_t&) { return kDosInvalidHandle; }
int DosSeek(int, std::int64_t) { return kDosInvalidHandle; }
int DosFilePos(int, std::int64_t&) { return kDosInvalidHandle; }
int DosFileSize(int, std::int64_t&) { return kDosInvalidHandle; }
int DosTruncate(int) { return kDosInvalidHandle; }
int DosClose(int) { return kDosInvalidHandle; }
int DosDelete(std::string_view) { return kDosFileNotFound; }
int DosRename(std::string_view, std::string_view) { return kDosFileNotFound; }
int FindFirst(std::string_view, std::uint8_t, SearchRec&) { return kDosNoMoreFiles; }
int FindNext(SearchRec&) { return kDosNoMoreFiles; }
std::string GetCurrentDir() { return "\\"; }
int ChangeDir(std::string_view) { return kDosPathNotFound; }
std::string GetEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? v : "";
}
std::string ProgramPath() { return {}; }
