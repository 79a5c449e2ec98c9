/*
 * Checks the translation between DOS names in code page 437 and UTF-8 names on disk, first on
 * strings alone, then through file creation, lookup, search and the environment. The DOS side
 * holds one byte per character, while the same name on disk may take two or three.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "support/temp_dir.h"
#include "testing/clean_state_test.h"

namespace {

using DosNamesTest = CleanStateTest;

TEST_F(DosNamesTest, DosBytesBecomeTheirGlyphsInUtf8AndBack) {
  struct Case {
    std::string dos;
    std::string host;
  } cases[] = {
      {"EXITINFO.BBS", "EXITINFO.BBS"},
      {"a b~{}!.x", "a b~{}!.x"},
      {CP437("Ærik!ε.app").str(), "Ærik!ε.app"},
      {CP437("MENÜ.ANS").str(), "MENÜ.ANS"},
      {CP437("çàñ ÿ").str() + "\xFF", "çàñ ÿ\u00A0"},  // FFh is the no-break space
      {CP437("─┼═╬░█").str(), "─┼═╬░█"},
      {"\x01\x1B\x1F\x7F.txt", "☺←▼⌂.txt"},  // no raw control character reaches the disk
      {"C:\\BBS\\" + CP437("DÆT").str(), "C:\\BBS\\DÆT"},
  };
  for (const auto& c : cases) {
    // Each pair must hold in both directions, so no two DOS bytes used here may share a glyph.
    EXPECT_EQ(HostNameOf(c.dos), c.host) << c.host;
    EXPECT_EQ(DosNameOf(c.host), c.dos) << c.host;
  }
}

TEST_F(DosNamesTest, ANulEndsTheDosName) {
  // The length 8 carries the NUL and the text after it into the string; only the part before the
  // NUL may come back.
  EXPECT_EQ(HostNameOf(std::string("AB\0C.APP", 8)), "AB");
}

TEST_F(DosNamesTest, HostNamesOutsideTheCodePageShowAsQuestionMarks) {
  struct Case {
    std::string host;
    std::string dos;
  } cases[] = {
      {"日本.txt", "??.txt"},
      {"caf\xE9.txt", "caf?.txt"},        // Latin-1, not UTF-8
      {"\xC0\xAF", "??"},                 // an overlong "/"
      {"\xED\xA0\x80", "???"},            // a surrogate
      {"end\xC3", "end?"},                // cut short
      {"\x01raw", "\x01raw"},             // a raw control character stays its byte
  };
  for (const auto& c : cases) EXPECT_EQ(DosNameOf(c.host), c.dos) << c.host;
}

class DosNamesOnDiskTest : public TempDirTest {};

TEST_F(DosNamesOnDiskTest, FilesAreCreatedFoundAndListedUnderTheirUtf8Names) {
  int handle = -1;
  // The call takes code page 437 bytes; the check after it looks for the UTF-8 name on disk.
  ASSERT_EQ(DosCreate(CP437("Ærik!ε.app").view(), handle), kDosOk);
  DosClose(handle);
  EXPECT_TRUE(std::filesystem::exists(Path("Ærik!ε.app")));

  MakeDir("Bäords");
  MakeFile("Bäords/MENÜ.ANS");
  MakeFile("日本.txt");
  struct Case {
    std::string dos;
    std::string host;
  } cases[] = {
      {CP437("bäords\\menÜ.ans").str(), "Bäords/MENÜ.ANS"},  // ASCII letters still ignore case
      {CP437("BÄORDS\\MENü.ANS").str(), "BÄORDS/MENü.ANS"},  // accented ones do not: a new name
      {"??.TXT", "日本.txt"},                                 // a name shown with "?" opens
  };
  for (const auto& c : cases) EXPECT_EQ(HostPath(c.dos), c.host) << c.host;

  std::vector<std::string> names;
  SearchRec rec;
  for (int r = FindFirst("*.*", 0, rec); r == kDosOk; r = FindNext(rec)) names.push_back(rec.name);
  // The order fits the UTF-8 names, where C3h comes before E6h; sorted by DOS bytes, the question
  // mark (3Fh) would come before the Æ (92h). The directory is left out because attribute 0 does
  // not ask for directories.
  EXPECT_EQ(names, (std::vector<std::string>{CP437("Ærik!ε.app").str(), "??.txt"}));
  // The capital Ä does not match the ä on disk, so the directory counts as missing.
  EXPECT_EQ(FindFirst(CP437("BÄORDS\\*.ANS").view(), 0, rec), kDosPathNotFound);
  ASSERT_EQ(FindFirst(CP437("Bäords\\*.ANS").view(), 0, rec), kDosOk);
  EXPECT_EQ(rec.name, CP437("MENÜ.ANS").str());
  std::string dos_dir = dir_;
  for (char& c : dos_dir)
    if (c == '/') c = '\\';
  EXPECT_EQ(DosPathOf(Path("Bäords")), dos_dir + CP437("\\Bäords").str());
}

TEST_F(DosNamesOnDiskTest, AnEnvironmentPathInUtf8LeadsToItsDirectory) {
  MakeDir("Räder");
  ::setenv("TUVO_TEST_BOARD", Path("Räder").c_str(), 1);
  const std::string dos = GetEnv("TUVO_TEST_BOARD");
  ::unsetenv("TUVO_TEST_BOARD");
  // "Räder" is five bytes in code page 437 but six in UTF-8, so five bytes are compared.
  EXPECT_EQ(dos.substr(dos.size() - 5), CP437("Räder").str());
  // The trailing backslash must survive as a trailing slash.
  EXPECT_EQ(HostPath(dos + "\\"), Path("Räder") + "/");
}

}  // namespace
