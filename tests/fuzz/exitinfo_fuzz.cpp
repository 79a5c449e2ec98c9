// EXITINFO.BBS contents of any length and any bytes, read and written back through a file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "doorkit/session/exitinfo_file.h"
#include "doorkit/session/session.h"
#include "platform/dos.h"

namespace fs = std::filesystem;

namespace {

// One board directory for the whole run, removed at the end.
struct BoardDirectory {
  fs::path path;
  BoardDirectory() {
    path = fs::temp_directory_path() / ("tuvo_exitinfo_fuzz_" + std::to_string(std::random_device{}()));
    fs::create_directories(path);
  }
  ~BoardDirectory() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& BoardDir() {
  static const BoardDirectory dir;
  return dir.path;
}

// Whether the DOS file layer can open files at all (it cannot before it is built).
bool HaveFiles() {
  static const bool have = [] {
    int handle = -1;
    if (DosCreate(DosPathOf((BoardDir() / "probe").string()), handle) != 0) return false;
    DosClose(handle);
    return true;
  }();
  return have;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!HaveFiles()) return 0;
  const fs::path file = BoardDir() / "EXITINFO.BBS";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ResetDoorSession();
  Session().BbsDir = Text(std::string_view(DosPathOf(BoardDir().string()) + "\\"));

  ReadExitInfo();
  const ExitInfoImage& rec = Session().ExitInfoRecord;
  const std::size_t taken = size < ExitInfoImage::kSize ? size : ExitInfoImage::kSize;
  for (std::size_t i = 0; i < taken; ++i) {
    if (i != 1293 && i != 1294) Check(rec.U8(i) == data[i]);
  }
  Check(rec.TimeLeft() != 0);
  Check(Session().ExitInfoLoaded);
  Check(Session().AnsiOn == ((rec.UserAttr() & 0x08) != 0));

  Session().ExitInfoRecord.SetUserName("Fuzz Caller");
  WriteExitInfo();
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Check(back.size() == (size > ExitInfoImage::kSize ? size : ExitInfoImage::kSize));
  for (std::size_t i = 0; i < ExitInfoImage::kSize; ++i) Check(back[i] == rec.U8(i));
  for (std::size_t i = ExitInfoImage::kSize; i < size; ++i) Check(back[i] == data[i]);
  return 0;
}
