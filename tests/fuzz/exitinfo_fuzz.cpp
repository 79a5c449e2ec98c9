// EXITINFO.BBS contents of any length and any bytes, read and written back through a file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "doorkit/session/exitinfo_file.h"
#include "doorkit/session/session.h"
#include "platform/dos.h"
#include "tests/fuzz/fuzz_kit.h"

namespace fs = std::filesystem;

namespace {

// One board directory for the whole run, removed at the end.
struct BoardDirectory {
  fs::path path;
  BoardDirectory() {
    // The random number in the name keeps fuzzers running at the same time out of each other's
    // directory.
    path = fs::temp_directory_path() /
           ("tuvo_exitinfo_fuzz_" + std::to_string(std::random_device{}()));
    fs::create_directories(path);
  }
  ~BoardDirectory() {
    // With an error code, remove_all reports a failed removal there and does not throw out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& BoardDir() {
  static const BoardDirectory dir;
  return dir.path;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Same(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = BoardDir() / "EXITINFO.BBS";
  {
    // The inner block closes the stream, so the bytes are on disk before ReadExitInfo opens the
    // file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fuzz_kit::ResetKit();
  Session().BbsDir = Text(std::string_view(DosPathOf(BoardDir().string()) + "\\"));

  ReadExitInfo();
  // This is a reference, so the comparison after WriteExitInfo sees the image with the changed
  // user name.
  const ExitInfoImage& rec = Session().ExitInfoRecord;
  const std::size_t taken = std::min(size, ExitInfoImage::kSize);
  // The file's bytes, but for a TimeLeft of 0, which became 1.
  constexpr std::size_t kTimeLeft = 1293;
  // The two TimeLeft bytes, 1293 and 1294, are left out. With 1300 bytes taken, this compares 0 to
  // 1292 and the next check the five from 1295 to 1299; with 1294 taken, the next check is
  // skipped.
  Check(Same(rec.data(), data, std::min(taken, kTimeLeft)));
  if (taken > kTimeLeft + 2)
    Check(Same(rec.data() + kTimeLeft + 2, data + kTimeLeft + 2, taken - kTimeLeft - 2));
  Check(rec.TimeLeft() != 0);
  Check(Session().ExitInfoLoaded);
  Check(Session().AnsiOn == ((rec.UserAttr() & 0x08) != 0));

  Session().ExitInfoRecord.SetUserName("Fuzz Caller");
  WriteExitInfo();
  // A file shorter than the image grows to kSize when written back, while a longer one keeps its
  // length.
  const std::size_t want_size = std::max(size, ExitInfoImage::kSize);
  Check(fs::file_size(file) == want_size);
  std::vector<char> back(want_size);
  std::ifstream in(file, std::ios::binary);
  in.read(back.data(), static_cast<std::streamsize>(want_size));
  Check(Same(back.data(), rec.data(), ExitInfoImage::kSize));
  // Bytes beyond the image must survive the rewrite, so the tail is compared with the original
  // input and not with the record.
  if (size > ExitInfoImage::kSize)
    Check(Same(back.data() + ExitInfoImage::kSize, data + ExitInfoImage::kSize,
               size - ExitInfoImage::kSize));
  return 0;
}
