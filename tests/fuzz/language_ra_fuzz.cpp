// Any bytes as LANGUAGE.RA: every record number up to one past the end, and the language
// choice over them.
#include <cstddef>
#include <cstdint>

#include "doorkit/session/language.h"
#include "fuzz_board.h"

using namespace fuzz_board;

namespace {
std::uint8_t g_n = 0;
bool g_result = false;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteBoardFile("LANGUAGE.RA", data, size);
  FreshSession();
  const std::size_t records = size / 466;
  for (std::size_t n = 0; n <= records + 1 && n <= 255; ++n) {
    g_n = static_cast<std::uint8_t>(n);
    Check(RunsThrough([] { g_result = OpenLanguage(g_n); }));
    Check(!g_result || (n >= 1 && n <= records));
    const LanguageRecordImage& rec = Session().LanguageRecord;
    Check(rec.Name().size() <= 20 && rec.RalPath().size() <= 60 && rec.DisplayDir().size() <= 255);
  }
  return 0;
}
