// Any bytes as VELDRAN.PMT: a bounded number of frames through the text-file reading and the
// output, on the test clock; the first byte says at which frame a key arrives.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "door/prompt_animation.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "testing/scripted_keys.h"
#include "testing/test_clock.h"
#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One scratch file per process, removed at its end.
  static const struct Scratch {
    std::string path = (std::filesystem::temp_directory_path() / ("prompt_animation_fuzz_" + std::to_string(::getpid()))).string();
    ~Scratch() { std::filesystem::remove(path); }
  } scratch;
  const std::string& path = scratch.path;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fuzz_kit::ResetKit();
  const int key_frame = size > 0 ? data[0] % 48 : 0;
  TextRec file;
  AssignText(file, DosPathOf(path));
  if (TextReset(file) != 0) return 0;
  fuzz_kit::RunsThrough([&file, key_frame] {
    bool key_seen = false;
    for (int frame = 0; frame < 40; ++frame) {
      if (frame == key_frame) PushLocalKeys("x");
      if (PlayPromptFrame(file, key_seen)) break;
    }
  });
  TextClose(file);
  return 0;
}
