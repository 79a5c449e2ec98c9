/*
 * Shows files from a temporary directory tree through DoorDisplayFile and checks which file opens,
 * what the caller receives and what the call returns. The result tells whether the file was shown,
 * not found or stopped at a prompt, or is the key pressed during the display. The fixture points
 * the session at the directories by relative names, so the tests depend on the current directory
 * it sets. Keys are queued before the call: with paging they answer the prompts, without it they
 * are met during output or at the end.
 */
#include "doorkit/terminal/display_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doorkit/door.h"
#include "doorkit/session/language.h"
#include "doorkit/terminal/time_watch.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "testing/serial_loopback.h"
#include "testing/test_clock.h"
#include "support/board_fixture.h"
#include "support/text_device_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace device_test;

// The four directories of the search, below a fresh current directory.
class DisplayFileTest : public DeviceTest {
 protected:
  // The base fixture comes first, since the session fields set here belong to the state it
  // prepares. The current directory is saved before it changes, and the subdirectories exist
  // before a test searches them.
  void SetUp() override {
    DeviceTest::SetUp();
    old_cwd_ = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "tuvo_display.XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
    for (const char* sub : {"LANG", "PROG", "TEXT"}) fs::create_directory(dir_ / sub);
    Session().LanguageRecord.SetDisplayDir("LANG");
    // The trailing backslash here and the blanks around TEXT below are deliberate: the search has
    // to turn both into the plain directories PROG and TEXT.
    Session().ProgramDir = "PROG\\";
    Session().BbsConfigRecord.SetTextFilesDir(" TEXT\\ ");
    // A length of 24 gives pages of 23 line ends, the number the paging tests count with.
    Session().ExitInfoRecord.SetScreenLength(24);
  }
  void TearDown() override {
    CloseLanguage();
    // Must come before the removal, or the process would be left in a deleted directory and the
    // next test could not read its current path.
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
    DeviceTest::TearDown();
  }

  void MakeFile(const std::string& relative, const std::string& bytes) const {
    // Binary mode keeps the line ends as given, and the temporary stream closes at the end of the
    // statement, so the file is complete before it is displayed.
    std::ofstream(dir_ / relative, std::ios::binary) << bytes;
  }

  fs::path dir_;
  fs::path old_cwd_;
};

// Numbered lines "1\r\n", "2\r\n" … from first to last.
std::string Lines(int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += std::to_string(n) + "\r\n";
  return text;
}

// The prompt used when no language is selected. Its 20 characters set the length of the erasing
// below.
const std::string kPrompt = "Continue? [Yes/no/=]";

std::string Erase() {
  std::string erase;
  // Backspace, blank, backspace removes one character and leaves the cursor where it stood.
  for (std::size_t i = 0; i < kPrompt.size(); ++i) erase += "\b \b";
  return erase;
}

struct SearchCase {
  const char* caller;
  Emulation emulation;
  bool ansi_too;  // AnsiOn beside AvatarOn
  std::vector<std::string> opened;  // in the order the search finds them
};

// Every candidate exists, each holding its own name; each display shows the first that is
// left and removes it, so the order of the displays is the order of the tries.
TEST_F(DisplayFileTest, TheSearchTriesEachDirectoryByTheCallersEmulation) {
  const std::vector<std::string> files = {
      "LANG/LockOut.AVT", "LANG/LockOut.ANS", "LANG/LockOut.ASC", "PROG/LockOut.AVT",
      "PROG/LockOut.ANS", "PROG/LockOut.ASC", "LockOut.AVT",      "LockOut.ANS",
      "LockOut.ASC",      "TEXT/LockOut.AVT", "TEXT/LockOut.ANS", "TEXT/LockOut.ASC",
      "LockOut"};
  // An AVATAR caller without ANSI is offered the .ANS file from the language directory, but not
  // from the other three; with ANSI on it is tried everywhere. The name without an extension comes
  // last for each caller.
  const SearchCase cases[] = {
      {"ANSI", Emulation::kAnsi, false,
       {"LANG/LockOut.ANS", "LANG/LockOut.ASC", "PROG/LockOut.ANS", "PROG/LockOut.ASC",
        "LockOut.ANS", "LockOut.ASC", "TEXT/LockOut.ANS", "TEXT/LockOut.ASC", "LockOut"}},
      {"AVATAR", Emulation::kAvatar, false,
       {"LANG/LockOut.AVT", "LANG/LockOut.ANS", "LANG/LockOut.ASC", "PROG/LockOut.AVT",
        "PROG/LockOut.ASC", "LockOut.AVT", "LockOut.ASC", "TEXT/LockOut.AVT",
        "TEXT/LockOut.ASC", "LockOut"}},
      {"AVATAR with ANSI on", Emulation::kAvatar, true,
       {"LANG/LockOut.AVT", "LANG/LockOut.ANS", "LANG/LockOut.ASC", "PROG/LockOut.AVT",
        "PROG/LockOut.ANS", "PROG/LockOut.ASC", "LockOut.AVT", "LockOut.ANS", "LockOut.ASC",
        "TEXT/LockOut.AVT", "TEXT/LockOut.ANS", "TEXT/LockOut.ASC", "LockOut"}},
      {"plain", Emulation::kPlain, false,
       {"LANG/LockOut.ASC", "PROG/LockOut.ASC", "LockOut.ASC", "TEXT/LockOut.ASC", "LockOut"}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.caller);
    for (const std::string& f : files) MakeFile(f, "[" + f + "]");
    SetEmulation(c.emulation);
    // Adds ANSI where the case asks for it and otherwise leaves the flag as SetEmulation chose it.
    Session().AnsiOn = Session().AnsiOn || c.ansi_too;
    for (const std::string& expected : c.opened) {
      ForgetSent();
      ASSERT_EQ(DoorDisplayFile("LockOut", "", false), kDisplayShown);
      EXPECT_EQ(SentToCaller(), "[" + expected + "]");
      // Removing the file just shown makes the next candidate the first one, so one more display
      // reveals one more step of the search.
      fs::remove(dir_ / expected);
    }
    // What is left is never tried.
    ForgetSent();
    // For the plain caller, for instance, the .AVT and .ANS files are still there and must not be
    // opened.
    EXPECT_EQ(DoorDisplayFile("LockOut", "", false), kDisplayNotFound);
    EXPECT_EQ(SentToCaller(), "");
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      if (entry.is_regular_file()) fs::remove(entry.path());
  }
}

TEST_F(DisplayFileTest, AnEmptyDirectoryMeansTheCurrentOne) {
  // The empty name keeps its place at the head of the search, so the file in the current directory
  // wins over the one in PROG.
  Session().LanguageRecord.SetDisplayDir("");
  MakeFile("Bulletin.ANS", "here");
  MakeFile("PROG/Bulletin.ANS", "program directory");
  EXPECT_EQ(DoorDisplayFile("Bulletin", "", false), kDisplayShown);
  EXPECT_EQ(SentToCaller(), "here");
}

TEST_F(DisplayFileTest, ANameWithAccentedLettersFindsItsUtf8FileOnDisk) {
  Session().LanguageRecord.SetDisplayDir("");
  MakeFile("Ünterhaltung.ANS", "accented");  // as a sysop names it on Linux
  // The door passes names in code page 437 while the disk holds UTF-8, so the name has to be
  // converted before it is compared. A small ü does not match the capital on disk, but in the next
  // call the ASCII letters differ only in case and the file is found.
  EXPECT_EQ(DoorDisplayFile(CP437("ünterhaltung").view(), "", false), kDisplayNotFound);  // only ASCII ignores case
  EXPECT_EQ(DoorDisplayFile(CP437("ÜNTERHALTUNG").view(), "", false), kDisplayShown);
  EXPECT_EQ(SentToCaller(), "accented");
}

// Such a name gets neither an extension nor a search directory. The decoys lie where those would
// lead, and the first call must miss them all before the real file is made.
TEST_F(DisplayFileTest, ANameWithADotOrASeparatorIsOpenedUnderThatNameOnly) {
  const struct {
    const char* name;
    const char* file;  // the one file that may open
  } cases[] = {
      {"NEWS.1", "NEWS.1"},
      {"PROG\\Picture", "PROG/Picture"},
      {"PROG/Picture", "PROG/Picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* decoy : {"NEWS.1.ANS", "LANG/NEWS.1.ANS", "PROG/Picture.ANS",
                              "LANG/PROG/Picture.ANS", "PROG/PROG/Picture.ANS"}) {
      // Some decoys need directories that SetUp does not make, such as LANG/PROG.
      fs::create_directories((dir_ / decoy).parent_path());
      MakeFile(decoy, "decoy");
    }
    ForgetSent();
    EXPECT_EQ(DoorDisplayFile(c.name, "", false), kDisplayNotFound);
    EXPECT_EQ(SentToCaller(), "");
    MakeFile(c.file, "the file");
    EXPECT_EQ(DoorDisplayFile(c.name, "", false), kDisplayShown);
    EXPECT_EQ(SentToCaller(), "the file");
    fs::remove(dir_ / c.file);
  }
}

// When no file opens, the call must leave no trace: the abort keys passed to it are not set, and
// the typed key is not flushed but waits for the next question.
TEST_F(DisplayFileTest, NothingOpensLeavesTheAbortKeysAndTheKeysAlone) {
  SetAbortKeys("Q");
  RemoteKeys = "x";
  EXPECT_EQ(DoorDisplayFile("Missing", "S", true), kDisplayNotFound);
  EXPECT_EQ(AbortKeys, "Q");
  EXPECT_EQ(RemoteKeys, "x");
  EXPECT_EQ(SentToCaller(), "");
}

struct PagingCase {
  const char* name;
  std::string file;
  std::string keys;  // typed ahead, read at the prompts
  std::string sent;
  int result;
};

TEST_F(DisplayFileTest, PagingPromptsAfterEveryPageOfLineEnds) {
  const std::string more = kPrompt + Erase();
  DoorWrite("\f");  // a form feed goes out as the caller's clear screen
  const std::string ff = SentToCaller();
  const PagingCase cases[] = {
      {"Enter continues", Lines(1, 30), "\r", Lines(1, 23) + more + Lines(24, 30), 0},
      {"the continue answer, twice", Lines(1, 50), "yY",
       Lines(1, 23) + more + Lines(24, 46) + more + Lines(47, 50), 0},
      {"stop", Lines(1, 30), "n", Lines(1, 23) + more, kDisplayStopped},
      {"non-stop", Lines(1, 60), "=", Lines(1, 23) + more + Lines(24, 60), 0},
      {"other keys and extended keys wait on", Lines(1, 30), std::string("x\0H\0NN", 6),
       Lines(1, 23) + more, kDisplayStopped},
      {"a page of exactly 23 line ends still asks", Lines(1, 23), "\r", Lines(1, 23) + more, 0},
      {"a form feed starts the count again at 0", Lines(1, 10) + "\f" + Lines(11, 40), "\r",
       Lines(1, 10) + ff + Lines(11, 34) + more + Lines(35, 40), 0},
      {"backspace and bell do not move down", Lines(1, 22) + "\a\b\bx\r\n" + Lines(23, 24), "\r",
       Lines(1, 22) + "\a\b\bx\r\n" + more + Lines(23, 24), 0},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFile("Paged.ASC", c.file);
    ForgetSent();
    RemoteKeys = Text(c.keys);
    EXPECT_EQ(DoorDisplayFile("Paged", "", true), c.result);
    EXPECT_EQ(SentToCaller(), c.sent);
    EXPECT_TRUE(AbortKeys.empty());
    // The prompts must have used up exactly the keys given; one left over would mean a prompt was
    // missed.
    EXPECT_TRUE(RemoteKeys.empty());
  }
}

// The prompt, its answers and the length of its erasing come from the caller's language.
TEST_F(DisplayFileTest, TheMorePromptIsTheLanguagesText) {
  // The first three characters are the answers for yes, no and non-stop. The prompt shown starts
  // after the blank, at index 4, and just that part is erased.
  const std::string text = "JN* Fortsette? [Ja/nei/*]";
  MakeFile("LANGUAGE.RA", board_test::LanguageRecord("Norsk", "NORSK.RAL", "LANG"));
  MakeFile("NORSK.RAL", board_test::RalWith(68, 68, text));
  Session().BbsIsRa = true;  // RemoteAccess's languages
  SelectLanguage();
  // Stops here if the language was not loaded, since the cases below would otherwise be compared
  // with a different prompt.
  ASSERT_EQ(DoorLangText(kMorePromptText), text);
  std::string erase;
  for (std::size_t i = 4; i < text.size(); ++i) erase += "\b \b";
  const std::string more = text.substr(4) + erase;
  const struct {
    const char* keys;
    std::string sent;
    int result;
  } cases[] = {
      {"yj", Lines(1, 23) + more + Lines(24, 30), 0},  // the English answer is no answer
      {"n", Lines(1, 23) + more, kDisplayStopped},
      {"*", Lines(1, 23) + more + Lines(24, 30), 0},
  };
  MakeFile("Paged.ASC", Lines(1, 30));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ForgetSent();
    RemoteKeys = c.keys;
    EXPECT_EQ(DoorDisplayFile("Paged", "", true), c.result);
    EXPECT_EQ(SentToCaller(), c.sent);
    EXPECT_TRUE(RemoteKeys.empty());
  }
}

TEST_F(DisplayFileTest, ALongerPromptIsCutTo80Characters) {
  // The text has 124 characters. The limit of 80 includes the three answers and their blank, so 76
  // dots are shown and 76 are erased.
  const std::string text = "YN= " + std::string(120, '.');
  MakeFile("LANGUAGE.RA", board_test::LanguageRecord("Long", "LONG.RAL", "LANG"));
  MakeFile("LONG.RAL", board_test::RalWith(68, 68, text));
  Session().BbsIsRa = true;  // RemoteAccess's languages
  SelectLanguage();
  MakeFile("Paged.ASC", Lines(1, 24));
  RemoteKeys = "\r";
  EXPECT_EQ(DoorDisplayFile("Paged", "", true), kDisplayShown);
  std::string erase;
  for (int i = 0; i < 76; ++i) erase += "\b \b";
  EXPECT_EQ(SentToCaller(), Lines(1, 23) + std::string(76, '.') + erase + Lines(24, 24));
}

// A page needs at least one line end besides the prompt line, so these lengths switch paging off
// although it was asked for. No key is queued here to answer a prompt.
TEST_F(DisplayFileTest, APageOfZeroOrOneLineShowsTheFileWithoutPauses) {
  MakeFile("Paged.ASC", Lines(1, 60));
  for (int length : {0, 1}) {
    SCOPED_TRACE(length);
    Session().ExitInfoRecord.SetScreenLength(static_cast<std::uint16_t>(length));
    ForgetSent();
    EXPECT_EQ(DoorDisplayFile("Paged", "", true), kDisplayShown);
    EXPECT_EQ(SentToCaller(), Lines(1, 60));
  }
}

TEST_F(DisplayFileTest, TheEndWaitsOnlyAsLongAsTheLineHoldsOutput) {
  UseTestClock(2026, 12, 22, 12, 0, 0);  // the next tick is 55 ms away
  // The time watch is reset after each change of clock, so that it does not compare times from two
  // different clocks.
  ResetTimeWatch();
  MakeFile("SHORT.ASC", "x");
  LoopbackHoldOutput(3);  // sent after three more looks
  const std::int64_t start = SteadyMs();
  EXPECT_EQ(DoorDisplayFile("SHORT", "", false), kDisplayShown);
  // Three looks at the line must pass well within one tick; a wait that slept until the next tick
  // would take far longer than 10 ms.
  EXPECT_LE(SteadyMs() - start, 10);
  UseRealClock();
  ResetTimeWatch();
}

// Without abort keys the keys stay queued while the file goes out. At the end the first one
// becomes the result and the second is thrown away, so it cannot answer the next question by
// accident.
TEST_F(DisplayFileTest, TwoKeysDuringAnUnpagedDisplayTheFirstIsTheResult) {
  MakeFile("Screen.ANS", Lines(1, 100));
  RemoteKeys = "ab";
  EXPECT_EQ(DoorDisplayFile("Screen", "", false), 'a');
  EXPECT_EQ(SentToCaller(), Lines(1, 100));  // without abort keys nothing stops the display
  EXPECT_FALSE(DoorKeyPressed());
  EXPECT_EQ(LoopbackCallCount(kFossilPurgeOutput), 1u);
}

TEST_F(DisplayFileTest, AnAbortKeyStopsTheDisplayAndStaysTheResult) {
  MakeFile("Screen.ANS", std::string(300, 'z'));
  RemoteKeys = "xSy";  // x is dropped, S stops the output, y comes too late
  // The abort key is both reported and used up: AbortKeys is empty afterwards, so later output is
  // not suppressed, and y is flushed.
  EXPECT_EQ(DoorDisplayFile("Screen", "Ss", false), 'S');
  EXPECT_EQ(SentToCaller(), "z");  // the check before the first read took the x
  EXPECT_TRUE(AbortKeys.empty());
  EXPECT_FALSE(DoorKeyPressed());
}

TEST_F(DisplayFileTest, WithAbortKeysOtherKeysAreDroppedAndTheFileShowsWhole) {
  MakeFile("Screen.ANS", std::string(300, 'z'));
  RemoteKeys = "abc";
  // The dropped keys do not become the result, unlike in a display without abort keys, where the
  // first key is returned.
  EXPECT_EQ(DoorDisplayFile("Screen", "S", false), kDisplayShown);
  EXPECT_EQ(SentToCaller(), std::string(300, 'z'));
  EXPECT_FALSE(DoorKeyPressed());
}

// The flood supplies a new key whenever one is read, so a flush that went on until no key waited
// would not end. The call has to return with the first f and the complete file, and the line must
// still deliver keys afterwards.
TEST_F(DisplayFileTest, ACallerWhoNeverStopsSendingGetsTheWholeFileAndTheDoorGoesOn) {
  MakeFile("Screen.ANS", Lines(1, 100));
  LoopbackFlood('f');
  const int result = DoorDisplayFile("Screen", "", false);  // returns: the flush takes no flood
  EXPECT_EQ(result, 'f');
  EXPECT_EQ(SentToCaller(), Lines(1, 100));
  EXPECT_EQ(DoorReadKey(), 'f');  // later bytes are keys for the next question
}

}  // namespace
