#include "platform/runtime.h"

// First form: no disk files yet.
std::uint8_t FileMode = 2;
void AssignText(TextRec& f, std::string_view dos_path) {
  f = TextRec{};
  f.name = std::string(dos_path);
}
void AssignFile(FileRec& f, std::string_view dos_path) {
  f = FileRec{};
  f.name = std::string(dos_path);
}
int FileReset(FileRec&, std::uint16_t) { return kErrFileNotFound; }
int FileRewrite(FileRec&, std::uint16_t) { return kErrAccessDenied; }
int FileClose(FileRec&) { return kErrFileNotOpen; }
int FileBlockRead(FileRec&, void*, std::size_t, std::size_t*) { return kErrFileNotOpen; }
int FileBlockWrite(FileRec&, const void*, std::size_t) { return kErrFileNotOpen; }
int FileSeek(FileRec&, std::int64_t) { return kErrFileNotOpen; }
int FileSizeRecords(FileRec&, std::int64_t&) { return kErrFileNotOpen; }
int FileErase(FileRec&) { return kErrFileNotOpen; }
