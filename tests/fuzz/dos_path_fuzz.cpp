// Paths as the board's files give them (CONFIG.RA's and LANGUAGE.RA's directories, DORINFO's,
// a TUVO_DRIVE_x setting) through the mapping to host paths and back, over a small board
// tree with names in mixed case: searched, opened for reading, never written.
//
// Byte 0: the drive letter set (A + n % 26) and, bit 7, whether it is set to the input's
// text (else to the board tree); then the drive's text, the path and a search pattern,
// separated by line feeds.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {

namespace fs = std::filesystem;

struct BoardTree {
  fs::path dir;
  BoardTree() {
    dir = fs::temp_directory_path() / ("tuvo_dos_path_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Bbs" / "Lang");
    fs::create_directories(dir / "bbs");
    for (const char* name : {"Bbs/ExitInfo.BBS", "Bbs/Lang/English.RAL", "bbs/dorinfo1.def", "CONFIG.RA"})
      std::ofstream(dir / name) << "x";
    fs::current_path(dir);
  }
  ~BoardTree() {
    std::error_code ignored;
    fs::current_path(dir.parent_path(), ignored);
    fs::remove_all(dir, ignored);
  }
};

// The value of TUVO_DRIVE_<letter>, in a buffer of this target's own that the environment
// holds from the first use on (putenv keeps the pointer): setenv would keep every value it was
// ever given, and a run of hours would fill the memory with them. Empty means unset.
constexpr std::size_t kDriveValueRoom = 4096;
char* DriveValue(char letter) {
  constexpr std::size_t kName = sizeof "TUVO_DRIVE_X=" - 1;
  static std::array<std::array<char, kName + kDriveValueRoom + 1>, 26> entries{};
  std::array<char, kName + kDriveValueRoom + 1>& entry = entries[static_cast<std::size_t>(letter - 'A')];
  if (entry[0] == '\0') {
    std::memcpy(entry.data(), "TUVO_DRIVE_X=", kName);
    entry[kName - 2] = letter;
    ::putenv(entry.data());
  }
  return entry.data() + kName;
}

std::string_view NextField(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const BoardTree tree;
  fuzz_kit::ResetKit();
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string_view drive_text = NextField(rest);
  const std::string path(NextField(rest));
  const std::string pattern(NextField(rest));
  const char letter = static_cast<char>('A' + data[0] % 26);
  const std::string drive = (data[0] & 0x80) != 0 ? std::string(drive_text) : tree.dir.string();
  if (drive.find('\0') != std::string::npos || drive.size() > kDriveValueRoom) return 0;
  char* const value = DriveValue(letter);
  std::memcpy(value, drive.c_str(), drive.size() + 1);

  const std::string host = HostPath(path);
  const std::string dos = DosPathOf(host);
  (void)HostPath(dos);
  SearchRec rec;
  for (int found = 0, error = FindFirst(pattern, kAttrAnyFile, rec); error == kDosOk && found < 64; ++found)
    error = FindNext(rec);
  int handle = -1;
  if (DosOpen(path, kOpenRead | kShareDenyWrite, handle) == kDosOk) {
    char byte = 0;
    std::size_t got = 0;
    (void)DosRead(handle, &byte, 1, got);
    DosClose(handle);
  }
  value[0] = '\0';
  return 0;
}
