/*
 * Checks the small text helpers: numbers, padding and trimming, code page 437 capitals,
 * hexadecimal, dates, text put straight on the screen, and the search for a file. Most tests walk
 * a table of inputs and expected results, with the input printed on failure. The helpers answer
 * bad input with a fixed value such as 0, an empty text or "Invalid", while a row off the screen
 * ends the program. Dates and ages depend on the test clock, and the file search on the current
 * directory, the drive mapping and the environment, so those fixtures set these up first.
 */
#include "doorkit/session/date_format.h"
#include "doorkit/text/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "doorkit/session/session.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "support/temp_dir.h"
#include "testing/clean_state_test.h"
#include "testing/test_clock.h"

using namespace std::string_literals;

namespace {

// ---- Numbers ---------------------------------------------------------------------------

using IntToTextTest = CleanStateTest;

// The smallest 32-bit value has no positive counterpart, so it is listed on its own beside -5.
TEST_F(IntToTextTest, PositiveNumbersOnly) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {-5, "0"},  // negative values show as "0"
      {std::numeric_limits<std::int32_t>::min(), "0"},
      {7, "7"},
      {1000, "1000"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
  };
  for (const Case& c : cases) EXPECT_EQ(IntToText(c.value).view(), c.text) << c.value;
}

using TextToIntTest = CleanStateTest;

// One wrong character makes the whole text count as 0, so a result of 0 does not tell "0" from bad
// input. Blanks are dropped at the ends only: " 42 " is 42, but "4 2" is no number.
TEST_F(TextToIntTest, WholeNumbersOnly) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  // In the second case the literal is split after \xFF because the escape would otherwise take the
  // digits 42 as part of itself, and the s suffix keeps the zero byte at the end.
  const Case cases[] = {
      {" 42 ", 42},
      {"\t\xFF" "42\0"s, 42},  // every blank character is trimmed
      {"-7", -7},
      {"+7", 7},
      {"007", 7},
      {"4x", 0},
      {"4 2", 0},
      {"", 0},
      {"-", 0},
      {"0x1F", 0},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", 0},  // beyond 32 bits is no number
      {"99999999999999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(Text(c.text)), c.value) << '"' << c.text << '"';
}

// ---- Texts -----------------------------------------------------------------------------

using TextHelpersTest = CleanStateTest;

TEST_F(TextHelpersTest, RepeatAndPad) {
  EXPECT_EQ(RepeatText('*', 3).view(), "***");
  EXPECT_TRUE(RepeatText('*', 0).empty());
  EXPECT_TRUE(RepeatText('*', -1).empty());
  // A Text holds at most 255 characters, so a longer result is cut there without an error; the
  // padding of "x" to 300 below ends the same way.
  EXPECT_EQ(RepeatText('*', 300).size(), 255u);

  EXPECT_EQ(PadLeft("7", 2, '0').view(), "07");
  EXPECT_EQ(PadLeft("123", 2, '0').view(), "123");  // longer texts stay whole
  EXPECT_EQ(PadLeftBlank("ab", 4).view(), "  ab");
  EXPECT_EQ(PadRight("ab", 4, '.').view(), "ab..");
  EXPECT_EQ(PadRightBlank("abcde", 4).view(), "abcde");
  EXPECT_EQ(PadRightBlank("", 3).view(), "   ");
  EXPECT_EQ(PadLeft("x", 300, '-').size(), 255u);
}

// An empty text gives 0, the same answer as a text that ends in a zero byte.
TEST_F(TextHelpersTest, LastChar) {
  EXPECT_EQ(LastChar("abc"), 'c');
  EXPECT_EQ(LastChar(""), 0);
}

TEST_F(TextHelpersTest, TrimRemovesEveryBlankCharacterAtTheEnds) {
  struct Case {
    std::string text, left, right, both;
  };
  // The literals are split before "a" because a is a hexadecimal digit and would join the \xFF
  // escape. In the CR and LF case the outer characters stop the trimming, so the blanks behind
  // them stay too.
  const Case cases[] = {
      {" a b ", "a b ", " a b", "a b"},
      {"\0\t\xFF" "a\0\t\xFF"s, "a\0\t\xFF"s, "\0\t\xFF" "a"s, "a"},
      {"\r a \n", "\r a \n", "\r a \n", "\r a \n"},  // CR and LF are not blanks
      {"   ", "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const Text text(c.text);
    EXPECT_EQ(TrimLeft(text).view(), c.left) << c.text;
    EXPECT_EQ(TrimRight(text).view(), c.right) << c.text;
    EXPECT_EQ(Trim(text).view(), c.both) << c.text;
  }
}

TEST_F(TextHelpersTest, IsBlank) {
  for (const int ch : {0x00, 0x09, 0x20, 0xFF}) EXPECT_TRUE(IsBlank(static_cast<std::uint8_t>(ch)));
  // 0x08, 0x0A and 0xFE lie right beside blank characters, so a test for a range instead of the
  // exact values would show here.
  for (const int ch : {0x0A, 0x0D, 0x61, 0xFE, 0x08})
    EXPECT_FALSE(IsBlank(static_cast<std::uint8_t>(ch)));
}

// The blanks around the name go first, then a backslash is added unless one is there. "C:" stays
// bare because "C:\" would mean the root of the drive, and an empty name stays empty because a
// lone backslash would mean a root as well.
TEST_F(TextHelpersTest, WithBackslash) {
  struct Case {
    const char* dir;
    const char* with;
  };
  const Case cases[] = {
      {"C:", "C:"},  // the drive's current directory
      {"C:\\DIR", "C:\\DIR\\"},
      {"C:\\DIR\\", "C:\\DIR\\"},
      {" C:\\RA ", "C:\\RA\\"},
      {"RA", "RA\\"},
      {"", ""},
      {"  ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithBackslash(c.dir).view(), c.with) << c.dir;
}

// Letters are changed only where the code page has a capital for them; the others come back
// unchanged. The characters next to the letter range, '`' and '{', guard its two ends.
TEST_F(TextHelpersTest, UpperCaseInCodePage437) {
  struct Case {
    std::uint8_t lower, upper;
  };
  const Case cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'{', '{'}, {'`', '`'}, {'1', '1'},
      {0x81, 0x9A},  // ü
      {0x82, 0x90},  // é
      {0x84, 0x8E},  // ä
      {0x86, 0x8F},  // å
      {0x87, 0x80},  // ç
      {0x91, 0x92},  // æ
      {0x94, 0x99},  // ö
      {0xA4, 0xA5},  // ñ
      {0x83, 0x83},  // â has no upper-case form in the code page
      {0x85, 0x85},  // à
      {0xA0, 0xA0},  // á
      {0x9A, 0x9A},  // Ü stays
      {0xE1, 0xE1},  // ß
  };
  for (const Case& c : cases) EXPECT_EQ(UpCase437(c.lower), c.upper) << int(c.lower);
  // CP437 turns the source text into code page bytes, so each accented letter is one character.
  // Here ü and ñ change, while ß, ú and à stay.
  EXPECT_EQ(UpperText437(CP437("Müßig, ñandú à Åre")).view(),
            CP437("MÜßIG, ÑANDú à ÅRE").view());
}

// ---- Hexadecimal -----------------------------------------------------------------------

using HexTest = CleanStateTest;

TEST_F(HexTest, HexByte) {
  EXPECT_EQ(HexByte(0x00).view(), "00");
  EXPECT_EQ(HexByte(0x0A).view(), "0A");
  EXPECT_EQ(HexByte(0x1E).view(), "1E");
  EXPECT_EQ(HexByte(0xFF).view(), "FF");
}

// Each digit moves the earlier ones up by four bits, and only the low byte is kept: "123" would be
// 0x123 and gives 0x23. Other characters are passed over, so "$A-b" is 0xAB.
TEST_F(HexTest, HexValueSkipsNonDigitsAndKeepsTheLastTwo) {
  struct Case {
    const char* text;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"1e", 0x1E}, {"1E", 0x1E}, {"G1", 0x01}, {"$A-b", 0xAB},
      {"123", 0x23}, {"ff", 0xFF}, {"", 0x00}, {"xyz", 0x00},
  };
  for (const Case& c : cases) EXPECT_EQ(HexValue(c.text), c.value) << c.text;
}

using FlagTextTest = CleanStateTest;

// The order is the reverse of a written binary number: 0x05 has bits 0 and 2 set, which are the
// first and third characters.
TEST_F(FlagTextTest, BitZeroLeftmostAlwaysEightCharacters) {
  struct Case {
    std::uint8_t flags;
    const char* text;
  };
  const Case cases[] = {
      {0x00, "--------"}, {0x80, "-------X"}, {0x01, "X-------"},
      {0x05, "X-X-----"}, {0xFF, "XXXXXXXX"},
  };
  for (const Case& c : cases) EXPECT_EQ(FlagText(c.flags).view(), c.text) << int(c.flags);
}

// ---- Date and time ---------------------------------------------------------------------

class DateTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    // One-digit hours, minutes and seconds, so that a missing leading zero would show.
    UseTestClock(1996, 12, 24, 9, 5, 7, 30);
  }
  };

TEST_F(DateTest, TodayTextIsMonthDayYear) {
  EXPECT_EQ(TodayText().view(), "12-24-96");
  UseTestClock(2005, 1, 2, 0, 0, 0);
  EXPECT_EQ(TodayText().view(), "01-02-05");
  UseTestClock(2000, 7, 31, 23, 59, 59);
  EXPECT_EQ(TodayText().view(), "07-31-00");
}

// The two flags work on their own: hundredths without seconds follow the minutes directly.
TEST_F(DateTest, NowTextWithAndWithoutSecondsAndHundredths) {
  EXPECT_EQ(NowText(false, false).view(), "09:05");
  EXPECT_EQ(NowText(true, false).view(), "09:05:07");
  EXPECT_EQ(NowText(true, true).view(), "09:05:07.30");
  EXPECT_EQ(NowText(false, true).view(), "09:05.30");
  UseTestClock(1996, 12, 24, 23, 59, 0, 5);
  EXPECT_EQ(NowText(true, true).view(), "23:59:00.05");
}

// The result is nine characters wide in every format, with a blank after the eight-character forms
// and two after "Invalid", so that columns line up. A month outside 1 to 12 or a day outside 1 to
// 31 is refused whatever the format.
TEST_F(DateTest, FormatDateInEachFormat) {
  struct Case {
    const char* date;
    std::uint8_t format;
    const char* shown;
  };
  const Case cases[] = {
      {"12-24-96", 1, "24-12-96 "},
      {"12-24-96", 2, "12-24-96 "},
      {"12-24-96", 3, "96-12-24 "},
      {"12-24-96", 4, "24-Dec-96"},
      {"12-24-96", 5, "24-Dec-96"},  // unknown formats count as 4
      {"12-24-96", 255, "24-Dec-96"},
      {"01-05-00", 4, "05-Jan-00"},
      {"12-24-96 and more", 2, "12-24-96 "},  // only the first 8 characters count
      {"13-24-96", 1, "Invalid  "},
      {"00-24-96", 4, "Invalid  "},
      {"12-00-96", 4, "Invalid  "},
      {"12-32-96", 4, "Invalid  "},
      {"-1-24-96", 4, "Invalid  "},
      {"ab-cd-ef", 1, "Invalid  "},
      {"", 4, "Invalid  "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDate(c.date, c.format).view(), c.shown) << c.date << " " << int(c.format);
}

// Format 0 takes the number from this byte of the caller's record. A 0 stored there counts as an
// unknown format and shows as 4 does.
TEST_F(DateTest, FormatZeroIsTheCallersDateFormat) {
  struct Case {
    std::uint8_t date_format;
    const char* shown;
  };
  const Case cases[] = {
      {1, "24-12-96 "}, {2, "12-24-96 "}, {3, "96-12-24 "},
      {4, "24-Dec-96"}, {0, "24-Dec-96"}, {9, "24-Dec-96"},
  };
  for (const Case& c : cases) {
    Session().ExitInfoRecord.SetU8(1157, c.date_format);
    EXPECT_EQ(FormatDate("12-24-96", 0).view(), c.shown) << int(c.date_format);
  }
}

// The age is the difference in years, less one if the birthday is still to come: for 12-25-70 that
// is 26 - 1 = 25. A birth date that is not valid gives 0, just like a child under one.
TEST_F(DateTest, AgeCountsFromTheBirthday) {
  struct Case {
    const char* birth;
    std::uint8_t age;
  };
  const Case cases[] = {  // today is 12-24-96
      {"12-24-70", 26},   // the birthday itself
      {"12-23-70", 26},
      {"12-25-70", 25},  // tomorrow
      {"11-30-70", 26},
      {"01-01-95", 1},
      {"12-25-95", 0},
      {"01-01-96", 0},
      {"12-25-96", 0},  // later this year: not yet born
      {"12-24-97", 99},  // a two-digit year after this one is of the century before
      {"13-01-70", 0},
      {"12-32-70", 0},
      {"12-24--1", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AgeFromDate(c.birth), c.age) << c.birth;
}

// With today at 05-01-26, the years 00 to 26 belong to this century and later ones to the last:
// 12-31-99 is 1999, so 27 - 1 = 26.
TEST_F(DateTest, AgesStayRightAfter2000) {
  UseTestClock(2026, 5, 1, 12, 0, 0);
  struct Case {
    const char* birth;
    std::uint8_t age;
  };
  const Case cases[] = {
      {"12-24-70", 55}, {"05-01-70", 56}, {"05-02-70", 55}, {"04-30-05", 21},
      {"01-01-26", 0},  {"05-02-26", 0},  {"01-01-00", 26}, {"12-31-99", 26},
  };
  for (const Case& c : cases) EXPECT_EQ(AgeFromDate(c.birth), c.age) << c.birth;
}

// ---- Screen ----------------------------------------------------------------------------

class PutTextTest : public CleanStateTest {
 protected:
    };

// PutText and CellAttr count from 0, RowText and the cursor from 1, so row 24 here is RowText(25).
// "Time" fills columns 3 to 6, and column 7 must keep its old colour.
TEST_F(PutTextTest, WritesInTextAttrWithoutMovingTheCursor) {
  LocalGotoXY(10, 5);
  TextAttr = 0x1F;
  PutText(3, 24, "Time");
  EXPECT_EQ(RowText(25).substr(2, 6), " Time ");
  EXPECT_EQ(CellAttr(3, 24), 0x1F);
  EXPECT_EQ(CellAttr(6, 24), 0x1F);
  EXPECT_EQ(CellAttr(7, 24), 0x07);
  EXPECT_EQ(LocalWhereX(), 10);
  EXPECT_EQ(LocalWhereY(), 5);
}

// From column 78 only two cells are left of the 80, so "ab" shows and the rest is dropped.
TEST_F(PutTextTest, CutAtTheRightEdge) {
  PutText(78, 0, "abcd");
  EXPECT_EQ(RowText(1).substr(78), "ab");
  EXPECT_EQ(CellChar(0, 1), ' ');  // nothing runs on into the next row

  PutText(0, 2, Text(std::string(100, '#')));
  EXPECT_EQ(RowText(3), std::string(80, '#'));
  EXPECT_EQ(CellChar(0, 3), ' ');

  PutText(80, 4, "x");  // right of the screen: nothing shows
  EXPECT_EQ(RowText(5), std::string(80, ' '));
  EXPECT_EQ(RowText(6), std::string(80, ' '));
}

// Rows run from 0 to 24, so 25 is the first one below the screen. Unlike a column too far right, a
// bad row is not ignored.
TEST_F(PutTextTest, RowOffTheScreenEndsWithRunTimeError255) {
  for (const int row : {25, 200, -1}) {
    // Clears the state of the previous run, so ErrorAddrSet speaks for this row only.
    ResetRunTime();
    // Static because the program body is a lambda without captures and cannot see the loop's
    // variable.
    static int s_row;
    s_row = row;
    char name[] = "veldran";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(RunProgram(1, argv, [] { PutText(0, s_row, "status"); }), 255) << row;
    EXPECT_TRUE(ErrorAddrSet) << row;
  }
}

// ---- Files -----------------------------------------------------------------------------

class FindHereOrEnvDirTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    MakeDir("here");
    MakeDir("bbs/SUBDIR");
    MakeFile("here/LOCAL.CFG", "x");
    MakeFile("here/.hidden", "x");
    MakeFile("bbs/config.ra", "x");
    // The search starts in the current directory, and the relative variable is resolved from here
    // too: "..\bbs" leads from here to bbs.
    std::filesystem::current_path(Path("here"));
    // Maps drive C to the temporary directory, so C:\BBS is the bbs directory made above.
    SetDrive('C', dir_);
    ::setenv("TUVO_TEST_BBS", "C:\\BBS", 1);  // as DOS paths, found in any case
    ::setenv("TUVO_TEST_RELATIVE", "..\\bbs", 1);
    ::unsetenv("TUVO_TEST_UNSET");
  }
  // The environment belongs to the whole process, so the variables would otherwise reach later
  // tests.
  void TearDown() override {
    ::unsetenv("TUVO_TEST_BBS");
    ::unsetenv("TUVO_TEST_RELATIVE");
    TempDirTest::TearDown();
  }
};

TEST_F(FindHereOrEnvDirTest, SearchesHereThenTheDirectoryOfTheVariable) {
  struct Case {
    const char* name;
    const char* var;
    bool found;
  };
  const Case cases[] = {
      {"LOCAL.CFG", "TUVO_TEST_UNSET", true},
      {"LOCAL.CFG", "TUVO_TEST_BBS", true},
      {"CONFIG.RA", "TUVO_TEST_BBS", true},  // any case on disk
      {"config.ra", "TUVO_TEST_RELATIVE", true},
      {"SUBDIR", "TUVO_TEST_BBS", true},     // directories count
      {".hidden", "TUVO_TEST_UNSET", true},  // hidden entries count
      {"CONFIG.RA", "TUVO_TEST_UNSET", false},
      {"MISSING.RA", "TUVO_TEST_BBS", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindHereOrEnvDir(c.name, c.var), c.found) << c.name << " " << c.var;
}

}  // namespace
