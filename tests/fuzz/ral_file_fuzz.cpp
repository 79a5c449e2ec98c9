// Any bytes as the open .RAL file: every text read from the file is the text the reader of
// its bytes finds, whatever its index entries point at.
#include <cstddef>
#include <cstdint>
#include <span>

#include "doorkit/session/language.h"
#include "doorkit/session/language_file.h"
#include "fuzz_board.h"

using namespace fuzz_board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool language_ra = [] {
    LanguageRecordImage rec;
    rec.SetName("Fuzz");
    rec.SetRalPath("FUZZ.RAL");
    WriteBoardFile("LANGUAGE.RA", rec.data(), rec.kSize);
    return true;
  }();
  (void)language_ra;
  WriteBoardFile("FUZZ.RAL", data, size);
  FreshSession();
  Session().BbsIsRa = true;  // RemoteAccess's chain: LANGUAGE.RA names the file
  Check(RunsThrough(SelectLanguage));
  const std::span<const std::uint8_t> file(data, size);
  const std::uint32_t count = Session().LangTextCount;
  Check(count == RalTextCount(file));
  const std::uint32_t last = count < 1024 ? count + 1 : 1024;
  for (std::uint32_t n = 0; n <= last; ++n)
    Check(DoorLangText(static_cast<std::uint16_t>(n)) == LangTextFromRal(file, static_cast<std::uint16_t>(n)));
  Check(DoorLangText(static_cast<std::uint16_t>(count)) ==
        LangTextFromRal(file, static_cast<std::uint16_t>(count)));
  CloseLanguage();
  return 0;
}
