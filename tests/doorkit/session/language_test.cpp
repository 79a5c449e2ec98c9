/*
 * Builds LANGUAGE.RA and .RAL files in a test directory and checks which language SelectLanguage
 * settles on and which texts DoorLangText then gives. On a RemoteAccess board the search goes from
 * the caller's number to language 1, then to ENGLISH.RAL, and ends with the built-in texts alone.
 * The outcome is kept in Session(): the language record, the text count, the open file and the
 * caller's language number. Files and session fields therefore have to be in place before
 * SelectLanguage runs.
 */
#include "doorkit/session/language.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/board_fixture.h"
#include "doorkit/session/language_builtin.h"
#include "doorkit/session/language_file.h"
#include "doorkit/session/session.h"
#include "platform/clock.h"

namespace {

using namespace board_test;
using namespace std::string_literals;

constexpr const char* kRequested = "Unable to use requested .RAL file. Trying language 1.\r\n";
constexpr const char* kTryingDefault = "Unable to use language 1. Trying ENGLISH.RAL\r\n";
// Has no line end of its own, because the same words are compared on the screen and in the log,
// with the line end added there.
constexpr const char* kWarning = "WARNING: Unable to open any .RAL file. Some text may be suppressed!";

class LanguageTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Session().BbsIsRa = true;  // the chain of languages is RemoteAccess's
    Session().BbsConfigRecord.SetLogFileName(DosPathOf(Path("TUVO.LOG")));
  }

  // Measures the pauses on the test's clock, which starts at 09:07:02.00. At 09:07:04.00 this
  // gives (0 * 60 + 4 - 2) * 1000 = 2000. It holds only within the same day.
  std::int64_t MsSinceStart() const {
    const DosTime t = GetTime();
    return ((t.hour * 60 + t.minute - (9 * 60 + 7)) * 60 + t.second - 2) * 1000 + t.hundredths * 10;
  }

  // Returns a reference into the raw exit info bytes, so a test can set the caller's number and
  // later see what SelectLanguage wrote back there.
  std::uint8_t& LanguageNo() { return Session().ExitInfoRecord.data()[1156]; }
};

// ---- The chain of languages ----------------------------------------------------------------

TEST_F(LanguageTest, TheCallersLanguageWhenItWorks) {
  MakeFile("LANGUAGE.RA", LanguageRecord("English", "ONE.RAL") + LanguageRecord("Norsk", "TWO.RAL"));
  MakeFile("ONE.RAL", RalWith(69, 69, "one"));
  MakeFile("TWO.RAL", RalWith(69, 69, "two"));
  // Languages count from 1, so 2 means the second record, Norsk.
  LanguageNo() = 2;
  SelectLanguage();
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(MsSinceStart(), 0);
  EXPECT_EQ(Session().LanguageRecord.Name(), "Norsk");
  EXPECT_EQ(Session().LangTextCount, 69);
  EXPECT_EQ(DoorLangText(69), "two");
  EXPECT_EQ(LanguageNo(), 2);
}

TEST_F(LanguageTest, LanguageZeroCountsAsOne) {
  MakeFile("LANGUAGE.RA", LanguageRecord("English", "ONE.RAL"));
  MakeFile("ONE.RAL", RalWith(69, 69, "one"));
  // The number is still 0 here. It is taken as 1 and also stored as 1, without a message.
  SelectLanguage();
  EXPECT_EQ(LanguageNo(), 1);
  EXPECT_EQ(DoorLangText(69), "one");
}

// A record past the end falls back to language 1; the caller keeps the number asked for.
TEST_F(LanguageTest, AMissingRecordFallsBackToLanguageOne) {
  MakeFile("LANGUAGE.RA", LanguageRecord("English", "ONE.RAL") + LanguageRecord("Norsk", "TWO.RAL"));
  MakeFile("ONE.RAL", RalWith(69, 69, "one"));
  LanguageNo() = 3;
  SelectLanguage();
  // Record 3 of two is missing, which costs one message and a pause of one second. Language 1 then
  // works, so the search ends there.
  EXPECT_EQ(Output(), kRequested);
  EXPECT_EQ(MsSinceStart(), 1000);
  EXPECT_EQ(LanguageNo(), 3);
  EXPECT_EQ(Session().LanguageRecord.Name(), "English");
  EXPECT_EQ(DoorLangText(69), "one");
}

TEST_F(LanguageTest, AnUnusableRalFallsBackToEnglishRal) {
  MakeFile("LANGUAGE.RA", LanguageRecord("English", "GONE.RAL"));
  MakeFile("ENGLISH.RAL", RalWith(70, 70, "from english.ral"));
  // The requested language is already language 1, yet both messages appear: one for the request
  // and one for the fallback to the same number. Together they take one second, not two.
  LanguageNo() = 1;
  SelectLanguage();
  EXPECT_EQ(Output(), std::string(kRequested) + kTryingDefault);
  EXPECT_EQ(MsSinceStart(), 1000);
  // The number becomes 0 because no record of LANGUAGE.RA is in use; the session gets a made-up
  // record named Default instead. Falling back to language 1 leaves the number alone.
  EXPECT_EQ(LanguageNo(), 0);
  EXPECT_EQ(Session().LanguageRecord.Name(), "Default");
  EXPECT_EQ(Session().LanguageRecord.RalPath(), "ENGLISH.RAL");
  EXPECT_EQ(DoorLangText(70), "from english.ral");
  EXPECT_FALSE(FileExists("TUVO.LOG"));
}

TEST_F(LanguageTest, WithoutAnyRalOnlyBuiltInTextsAndOneWarningLogged) {
  SelectLanguage();
  EXPECT_EQ(Output(), std::string(kRequested) + kTryingDefault + kWarning + "\r\n");
  // The warning adds a second to the one spent on the earlier messages.
  EXPECT_EQ(MsSinceStart(), 2000);
  EXPECT_EQ(Session().LangTextCount, 0);
  EXPECT_EQ(DoorLangText(69), "Sysop breaking in for a chat:");
  EXPECT_EQ(DoorLangText(70), "");
  // The stamp is the start, 09:07:02, plus both seconds, so the line is logged after the pauses.
  EXPECT_EQ(FileBytes("TUVO.LOG"), "> 05-Mar 09:07:04 RA01 "s + kWarning + "\r\n");
}

TEST_F(LanguageTest, WithoutRemoteAccessEnglishRalOrTheBuiltInTextsWithoutPauseOrWarning) {
  Session().BbsIsRa = false;
  MakeFile("LANGUAGE.RA", LanguageRecord("Norsk", "NORSK.RAL", ""));  // RemoteAccess's, not this board's
  MakeFile("NORSK.RAL", RalWith(70, 70, "fra norsk.ral"));
  SelectLanguage();
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(MsSinceStart(), 0);
  EXPECT_EQ(DoorLangText(69), "Sysop breaking in for a chat:");
  // Text 70 has no built-in wording, so an empty result proves that NORSK.RAL was not read.
  EXPECT_EQ(DoorLangText(70), "");
  MakeFile("ENGLISH.RAL", RalWith(70, 70, "from english.ral"));
  SelectLanguage();
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(DoorLangText(70), "from english.ral");
  EXPECT_FALSE(FileExists("TUVO.LOG"));
}

TEST_F(LanguageTest, LanguageRaInBbsDirWhenNoneIsHere) {
  MakeDir("bbs");
  Session().BbsDir = Text(DosDir("bbs"));
  MakeFile("bbs/LANGUAGE.RA", LanguageRecord("Svenska", DosDir("bbs") + "SV.RAL"));
  MakeFile("bbs/SV.RAL", RalWith(1, 1, "J Ja"));
  EXPECT_TRUE(OpenLanguage(1));
  EXPECT_EQ(Session().LanguageRecord.Name(), "Svenska");
  // With one record only number 1 exists. OpenLanguage refuses 0; taking it as 1 is done by
  // SelectLanguage.
  EXPECT_FALSE(OpenLanguage(0));
  EXPECT_FALSE(OpenLanguage(2));
  // FileMode is global, so a value left behind by these calls, failed ones included, would affect
  // files opened later.
  EXPECT_EQ(FileMode, 2);
}

// The record's .RAL path is used as stored: relative to the current directory.
TEST_F(LanguageTest, RalPathsAreRelativeToTheCurrentDirectory) {
  MakeDir("bbs");
  Session().BbsDir = Text(DosDir("bbs"));
  MakeFile("bbs/LANGUAGE.RA", LanguageRecord("Svenska", "SV.RAL"));
  MakeFile("bbs/SV.RAL", RalWith(1, 1, "J Ja"));
  // BbsDir serves to find LANGUAGE.RA but is not searched for the .RAL file it names.
  EXPECT_FALSE(OpenLanguage(1));
  MakeFile("SV.RAL", RalWith(1, 1, "J Ja"));
  EXPECT_TRUE(OpenLanguage(1));
}

TEST_F(LanguageTest, CloseLanguageLeavesTheBuiltInTexts) {
  MakeFile("LANGUAGE.RA", LanguageRecord("English", "ONE.RAL"));
  MakeFile("ONE.RAL", RalWith(69, 69, "one"));
  SelectLanguage();
  EXPECT_EQ(DoorLangText(69), "one");
  CloseLanguage();
  EXPECT_EQ(Session().LangTextCount, 0);
  EXPECT_EQ(DoorLangText(69), "Sysop breaking in for a chat:");
  CloseLanguage();  // twice is harmless
}

TEST_F(LanguageTest, ARalTooShortForItsCountHasNoTexts) {
  // An empty file, half a count word, and a whole count word of 0. The s suffix keeps the 00h
  // bytes, at which a plain literal would end.
  for (const std::string& bytes : {""s, "\x05"s, "\0\0"s}) {
    MakeFile("LANGUAGE.RA", LanguageRecord("English", "ONE.RAL"));
    MakeFile("ONE.RAL", bytes);
    // Run as a program to show that a short file makes SelectLanguage return and does not end the
    // door.
    const Outcome end = RunAsProgram(SelectLanguage);
    EXPECT_TRUE(end.returned);
    EXPECT_EQ(Session().LangTextCount, 0);
    EXPECT_EQ(Session().LangFile.mode, kFmClosed);
    EXPECT_EQ(DoorLangText(1), "Y Yes");
  }
}

// ---- Texts from the open file --------------------------------------------------------------

TEST_F(LanguageTest, EmptyTextsFallBackToTheBuiltInOnes) {
  // Text n sits at index n - 1, so texts[65] is text 66. Those not set stay empty.
  std::vector<std::string> texts(70);
  texts[0] = "J Ja";
  texts[65] = "\0\0\0"s;  // 66: only 00h bytes
  texts[66] = "\xFF\0"s;  // 67: 00h and FFh only
  // The 00h and FFh at the end are dropped, and what remains is not empty, so the file's text wins
  // over the built-in one.
  texts[68] = "Sysop will chat\0\xFF"s;
  MakeFile("LANGUAGE.RA", LanguageRecord("English", "ONE.RAL"));
  MakeFile("ONE.RAL", RalBytes(texts));
  SelectLanguage();
  EXPECT_EQ(DoorLangText(0), "");
  EXPECT_EQ(DoorLangText(1), "J Ja");
  EXPECT_EQ(DoorLangText(2), "N No");  // empty in the file
  EXPECT_EQ(DoorLangText(66), "* User Inactivity Timeout, Disconnecting *");
  EXPECT_EQ(DoorLangText(67), "You are about to be disconnected for inactivity!");
  EXPECT_EQ(DoorLangText(69), "Sysop will chat");
  EXPECT_EQ(DoorLangText(71), "Sysop chat mode ended");  // past N
  EXPECT_EQ(DoorLangText(651), "");
}

// Every text read from the open file is the text the file's bytes hold, whatever the index
// says: entries pointing before the index, past the end, backwards; lengths past 255.
TEST_F(LanguageTest, TextsFromTheFileMatchTheReaderOfItsBytes) {
  // The fixed seed gives the same files on each run, so a failing round can be repeated.
  std::mt19937 gen(6);
  for (int round = 0; round < 40; ++round) {
    const std::size_t count = 1 + gen() % 40;
    // Two bytes of count, two per index entry, then 0 to 699 bytes for the texts.
    std::string bytes(2 + 2 * count + gen() % 700, '\0');
    // Extra zeros make texts that end in 00h, or hold nothing else, common enough to be met.
    for (char& b : bytes) b = static_cast<char>(gen() % 4 == 0 ? 0 : gen());
    // The count is put back after the random fill, so the index has the size the loops below rely
    // on.
    bytes.replace(0, 2, Word(static_cast<std::uint16_t>(count)));
    for (std::size_t n = 1; n <= count; ++n) {
      // About two entries in three get a position from 1 to the file's size. The others keep
      // random bytes and may point anywhere.
      if (gen() % 3 != 0)  // a sane entry now and then, somewhere in the file
        bytes.replace(2 * n, 2, Word(RalEntryFor(1 + gen() % bytes.size())));
    }
    // Keeps the count word but loses at least the last index byte. With 10 texts the index ends at
    // byte 22, and 2 to 21 bytes remain.
    if (round % 5 == 0) bytes.resize(2 + gen() % (2 * count));  // index cut short
    MakeFile("LANGUAGE.RA", LanguageRecord("English", "ONE.RAL"));
    MakeFile("ONE.RAL", bytes);
    // Closes the language left open by the round before, so that its count and file play no part
    // in this one.
    CloseLanguage();
    SelectLanguage();
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    // Goes one past either end of the index. LangTextFromRal works on the bytes in memory, so it
    // serves as the yardstick for reading through the open file.
    for (std::uint16_t n = 0; n <= count + 1; ++n)
      ASSERT_EQ(DoorLangText(n), LangTextFromRal(file, n)) << "round " << round << " text " << n;
  }
}

TEST_F(LanguageTest, TheLastTextRunsToTheEndOfTheFile) {
  MakeFile("LANGUAGE.RA", LanguageRecord("English", "ONE.RAL"));
  // No later entry marks where text 2 ends, so the bytes added behind it belong to it. The 00h
  // stays because characters follow it.
  MakeFile("ONE.RAL", RalBytes({"first", "second and last"}) + "\0 more"s);
  SelectLanguage();
  EXPECT_EQ(DoorLangText(2), "second and last\0 more"s);
}

TEST_F(LanguageTest, WeekdaysAreTextsFrom251) {
  const std::pair<std::uint8_t, const char*> cases[] = {{0, "Sunday"}, {1, "Monday"}, {6, "Saturday"}};
  for (const auto& [weekday, name] : cases) EXPECT_EQ(WeekdayText(weekday), name);
  // Weekday w is text 251 + w, found at index 250 + w: Sunday at 250, Saturday at 256. Monday is
  // left empty and so comes from the built-in texts.
  std::vector<std::string> texts(258);
  texts[250] = "Sonntag";
  texts[256] = "Samstag";
  MakeFile("LANGUAGE.RA", LanguageRecord("Deutsch", "DE.RAL"));
  MakeFile("DE.RAL", RalBytes(texts));
  SelectLanguage();
  EXPECT_EQ(WeekdayText(0), "Sonntag");
  EXPECT_EQ(WeekdayText(6), "Samstag");
  EXPECT_EQ(WeekdayText(1), "Monday");
}

}  // namespace
