// Any bytes as LASTCALL.BBS: through the file reading, the row builder and the drawing, with
// and without NOLOCAL.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "door/last_callers.h"
#include "platform/dos.h"
#include "platform/screen.h"
#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One scratch file per process, removed at its end.
  static const struct Scratch {
    std::string path = (std::filesystem::temp_directory_path() / ("last_callers_fuzz_" + std::to_string(::getpid()))).string();
    ~Scratch() { std::filesystem::remove(path); }
  } scratch;
  const std::string& path = scratch.path;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (const bool no_local : {false, true}) {
    fuzz_kit::ResetKit();
    fuzz_kit::RunsThrough([no_local] { ShowLastCallers(DosPathOf(scratch.path), no_local); });
  }
  return 0;
}
