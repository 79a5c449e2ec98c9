/*
 * Runs the application form on scripted keys and checks both what the screen shows and the .app
 * file it leaves in the current directory. Answers are typed ahead with PushLocalKeys; the
 * on_frame hook then watches the screen while the form runs and types the later keys once the
 * awaited message stands in full brightness. Other tests call the parts directly: the file name
 * rule, the field editor and the centred message line.
 */
#include "info/application_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "info/application_record.h"
#include "info/content_texts.h"
#include "platform/cp437.h"
#include "support/screens_fixture.h"
#include "testing/clean_state_test.h"
#include "testing/scripted_keys.h"

namespace {

// Gives each test a fresh temporary directory as its current one, because the form saves its file
// there. Tests that run the form more than once share that directory between runs.
class ApplicationFormTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // Taken before the assertion below, since TearDown runs even when SetUp fails and needs a
    // directory to go back to.
    old_cwd_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "halvorn_form.XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the real path is in tmpl only after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The process leaves the directory before it is deleted; the error_code overload below reports
    // a failed removal instead of throwing.
    std::filesystem::current_path(old_cwd_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ScreensTest::TearDown();
  }

  // Runs the form with the keys typed ahead; the closing key comes once row 22 has faded in,
  // and the screen is kept then.
  void RunForm(const std::string& typed, const std::string& closing = "x") {
    PushLocalKeys(typed);
    // The hook waits until the typed keys are used up, then for 0x0F on row 22, the last step of
    // the fade. A filled final_screen_ marks the closing key as sent, so it is typed once. The
    // closing key is captured by value because the hook stays set after RunForm returns.
    on_frame = [this, closing] {
      if (LocalKeyPressed() || !final_screen_.empty()) return;
      const bool told = AttrAt(40, 22) == 0x0F && CharAt(40, 22) != ' ';
      if (!told) return;
      final_screen_ = {TextAt(3, 21, 75), TextAt(3, 22, 75)};
      PushLocalKeys(closing);
    };
    ShowApplicationForm();
  }

  // Ends each answer with Enter. The strings are joined by length, so a NUL inside an answer, as
  // an arrow key sends, is kept.
  static std::string Answers(const std::vector<std::string>& answers) {
    std::string keys;
    for (const std::string& a : answers) keys += a + "\r";
    return keys;
  }

  // A missing file reads as an empty string, so a size check fails on it without a separate test
  // for existence.
  std::string FileBytes(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Builds the 75 cells of a message row, columns 3 to 77. The division rounds down, so an odd
  // blank goes to the end: 2 letters get 36 before and 37 after. The text must not exceed 75
  // characters, or the unsigned subtraction wraps.
  static std::string Centred(const std::string& text) {
    const std::size_t front = (75 - text.size()) / 2;
    return std::string(front, ' ') + text + std::string(75 - front - text.size(), ' ');
  }

  std::vector<std::string> final_screen_;
  std::string dir_;

 private:
  std::filesystem::path old_cwd_;
};

// One answer per field, in the order the form asks. Index 1 is the handle, which names the file,
// so the tests replace that entry to get another name.
const std::vector<std::string> kTwelve = {
    "Kai Lorenz", "Dr. Frost", "19", "+49 30 1234", "+49 30 5678", "kai@example.org", "none",
    "Frost Byte, +49 30 9999, 22-06", "ANSI artist", "4", "no", "Hello there"};

using ApplicationFileNameTest = CleanStateTest;

TEST_F(ApplicationFileNameTest, ListedCharactersBecomeBangsInTheFirstEightCharacters) {
  struct Case {
    std::string handle;
    std::string name;
  };
  // The cut to eight counts characters after replacement one for one: ab/..\cd.zip keeps a, b,
  // four bangs, c and d. No slash or dot of the handle is left to lead to another directory.
  for (const Case& c : {Case{"Ace", "Ace"}, Case{"Abcdefghijkl", "Abcdefgh"}, Case{"Dr. Who", "Dr!!Who"},
                        Case{",[]/\\:;. x", "!!!!!!!!"}, Case{"a[1]:b;c", "a!1!!b!c"},
                        Case{"....", "!!!!"}, Case{"ab/..\\cd.zip", "ab!!!!cd"}}) {
    EXPECT_EQ(ApplicationFileName(c.handle), c.name) << c.handle;
  }
}

TEST_F(ApplicationFileNameTest, BytesNoDosNameHoldsBecomeBangsToo) {
  struct Case {
    std::string handle;
    std::string name;
  };
  // The explicit length 4 is needed because the NUL would otherwise end the literal. Only the NUL
  // turns into a bang; the scan code H is an ordinary letter and stays.
  for (const Case& c : {Case{std::string("A\0Hx", 4), "A!Hx"},  // an arrow key: NUL and scan code
                        Case{"\x1BZuv", "!Zuv"}, Case{"Zuv*?", "Zuv!!"}, Case{"<a|b>\"", "!a!b!!"},
                        Case{"del\x7F\x01", "del!!"},
                        Case{CP437("Ærik ε").str(), CP437("Ærik!ε").str()}}) {  // accented letters stay
    EXPECT_EQ(ApplicationFileName(c.handle), c.name) << c.handle;
  }
}

TEST_F(ApplicationFormTest, TwelveAnswersMakeTheFileNamedAfterTheHandle) {
  // The first field is given an empty Enter first: it is asked again.
  RunForm("\r" + Answers(kTwelve));
  const std::string bytes = FileBytes("Dr!!Fros.app");
  ASSERT_EQ(bytes.size(), 862u);
  ApplicationRecord record;
  // std::copy does not check the room at its target, so the size has to be asserted first.
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(Answer(record, n), kTwelve[static_cast<std::size_t>(n - 1)]) << n;
  ASSERT_EQ(final_screen_.size(), 2u);
  EXPECT_EQ(final_screen_[0], Centred("Send Dr!!Fros.app to one of our HQs or attach it in an e-mail to"));
  EXPECT_EQ(final_screen_[1], Centred(std::string(kContactAddress[0]) + "... Slam anything..."));
  // Closed and back to the caller, the cursor hidden.
  EXPECT_EQ(RowText(21), std::string(80, ' '));
  EXPECT_NE(LocalScreen().cursor_shape & kHiddenCursorShape, 0);
}

TEST_F(ApplicationFormTest, AnExistingFileIsReplaced) {
  // The old file is longer than the 862 bytes of a record, so a tail left behind would show in the
  // size.
  std::ofstream(dir_ + "/Ace.app") << std::string(2000, 'z');
  std::vector<std::string> answers = kTwelve;
  answers[1] = "Ace";
  RunForm(Answers(answers));
  EXPECT_EQ(FileBytes("Ace.app").size(), 862u);
  // The handle is stored with its length in front, here 3. The literal is split because A, c and e
  // would be read as further hex digits.
  EXPECT_EQ(FileBytes("Ace.app").substr(71, 4), "\x03" "Ace");
}

// In a directory others share, a link planted under the applicant's file name is not
// followed: its target keeps its bytes, and the form says the file could not be created.
TEST_F(ApplicationFormTest, ALinkInTheFilesPlaceIsRefusedNotFollowed) {
  std::ofstream(dir_ + "/precious") << "the sysop's own file";
  std::filesystem::create_symlink(dir_ + "/precious", dir_ + "/Ace.app");
  const std::string told = Centred("Could not create Ace.app! [ENTER] try again  [ESC] menu");
  std::vector<std::string> answers = kTwelve;
  answers[1] = "Ace";
  bool refused = false;
  PushLocalKeys(Answers(answers));
  on_frame = [&] {
    if (LocalKeyPressed() || refused || AttrAt(40, 21) != 0x0F || TextAt(3, 21, 75) != told) return;
    refused = true;
    PushLocalKeys("\x1B");
  };
  ShowApplicationForm();
  EXPECT_TRUE(refused);
  EXPECT_EQ(FileBytes("precious"), "the sysop's own file");
  // symlink_status looks at the link itself; status would follow it and report on the target.
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir_ + "/Ace.app")));
}

TEST_F(ApplicationFormTest, AHandleWithAccentsAndAnArrowKeyIsSavedUnderItsDosName) {
  struct Case {
    std::string handle;
    std::string on_disk;  // UTF-8
    std::string told;     // CP437, as row 21 shows it
  };
  for (const Case& c : {Case{CP437("Ærik ε").str(), "Ærik!ε.app", CP437("Ærik!ε.app").str()},
                        Case{std::string("A\0Hx", 4), "A!Hx.app", "A!Hx.app"}}) {
    // Without this the hook would take the second run for finished and never type its closing key.
    final_screen_.clear();
    std::vector<std::string> answers = kTwelve;
    answers[1] = c.handle;
    RunForm(Answers(answers));
    EXPECT_EQ(FileBytes(c.on_disk).size(), 862u) << c.on_disk;
    ASSERT_EQ(final_screen_.size(), 2u);
    EXPECT_EQ(final_screen_[0], Centred("Send " + c.told + " to one of our HQs or attach it in an e-mail to"));
  }
}

TEST_F(ApplicationFormTest, AFileThatCannotBeCreatedIsToldWithAChoiceToTryAgainOrGiveUp) {
  const std::string told = Centred("Could not create Ace.app! [ENTER] try again  [ESC] menu");
  std::vector<std::string> answers = kTwelve;
  answers[1] = "Ace";
  struct Case {
    const char* why;
    std::string keys;  // typed at the failure message
    bool saved;
  };
  // By the time these keys arrive the hook has already removed the obstacle. A key wrongly taken
  // for Enter would therefore save the file and fail the first two cases.
  for (const Case& c : {Case{"Esc gives up", "\x1B", false},
                        Case{"an arrow's scan code is neither choice", std::string("\0\x1C\0\x01", 4) + "\x1B", false},
                        Case{"Enter tries again once the way is clear", "\r", true}}) {
    std::filesystem::remove_all(dir_ + "/Ace.app");
    // A directory cannot be opened for writing as a file, whatever rights the test runs with.
    std::filesystem::create_directory(dir_ + "/Ace.app");  // a directory of that name
    std::vector<std::string> rows;
    PushLocalKeys(Answers(answers));
    on_frame = [&] {
      if (LocalKeyPressed()) return;
      if (AttrAt(40, 21) == 0x0F && TextAt(3, 21, 75) == told && rows.empty()) {
        rows.push_back(TextAt(3, 21, 75));
        std::filesystem::remove(dir_ + "/Ace.app");
        PushLocalKeys(c.keys);
      } else if (rows.size() == 1 && AttrAt(40, 22) == 0x0F && CharAt(40, 22) != ' ') {
        // Reached only after a successful retry, so rows ends with two entries when the file was
        // saved and one when the form was given up.
        rows.push_back(TextAt(3, 21, 75));
        PushLocalKeys("x");
      }
    };
    ShowApplicationForm();  // returns either way: the program goes on, with its music
    ASSERT_FALSE(rows.empty()) << c.why;
    EXPECT_EQ(rows[0], told) << c.why;
    EXPECT_EQ(rows.size(), c.saved ? 2u : 1u) << c.why;
    EXPECT_EQ(FileBytes("Ace.app").size(), c.saved ? 862u : 0u) << c.why;
    EXPECT_EQ(RowText(21), std::string(80, ' ')) << c.why;
  }
}

TEST_F(ApplicationFormTest, QuestionsStayOnRow21WhileTheirFieldsAreEdited) {
  std::vector<std::string> seen;
  PushLocalKeys(Answers(kTwelve));
  on_frame = [&seen] {
    const std::string question = TextAt(3, 21, 75);
    // cursor_row counts from 0, hence the + 1; the fields lie on rows 7 to 18. Only a change of
    // text is recorded, so a question that vanished during editing would add an entry beyond the
    // twelve.
    if (LocalScreen().cursor_row + 1 >= 7 && LocalScreen().cursor_row + 1 <= 18 &&
        (seen.empty() || seen.back() != question))
      seen.push_back(question);
    if (!LocalKeyPressed() && AttrAt(40, 22) == 0x0F) PushLocalKeys("x");
  };
  ShowApplicationForm();
  ASSERT_EQ(seen.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(seen[i], Centred(std::string(FormQuestions()[i].text))) << i + 1;
}

TEST_F(ApplicationFormTest, EditFieldTakesAtMostItsWidth) {
  struct Case {
    std::string typed;
    std::string answer;
    // Column 25 plus the length of the answer. A full field ends at 30, on the closing mark, which
    // must survive.
    int column_after;
  };
  // Field of width 5 from column 25 on row 16, as the form's years field.
  for (const Case& c : {Case{"12345\r", "12345", 30}, Case{"1234\r", "1234", 29}, Case{"1234567\r", "12345", 30},
                        Case{"123456\b\b9\r", "1239", 29}, Case{"\b\bab\r", "ab", 27},
                        Case{std::string("a\0Kb\r", 5), std::string("a\0Kb", 4), 29},
                        Case{"\x1B\t\r", "\x1B\t", 27}}) {
    ResetLocalScreen();
    LocalGotoXY(30, 16);
    LocalWrite("]");
    PushLocalKeys(c.typed);
    // With 123456, two backspaces and 9, the 6 is refused, the backspaces take 5 and 4, and 1239
    // remains. An arrow key counts as two characters, its NUL and its scan code.
    const BoundedText<80> answer = EditField(5, 25, 16);
    EXPECT_EQ(answer.str(), c.answer) << c.typed;
    EXPECT_EQ(Cursor(), std::make_pair(c.column_after, 16)) << c.typed;
    EXPECT_EQ(CharAt(30, 16), ']') << c.typed;  // the closing mark is never overwritten
    for (std::size_t i = 0; i < c.answer.size(); ++i) {
      EXPECT_EQ(CharAt(25 + static_cast<int>(i), 16), static_cast<std::uint8_t>(c.answer[i])) << c.typed;
      EXPECT_EQ(AttrAt(25 + static_cast<int>(i), 16), 0x0F) << c.typed;
    }
    EXPECT_NE(LocalScreen().cursor_shape & kHiddenCursorShape, 0);
  }
}

TEST_F(ApplicationFormTest, TypedCharactersFadeInFromDarkGrey) {
  PushLocalKeys("Q\r");
  EditField(10, 20, 9);
  const std::vector<Frame> fades = FramesOf(50);
  // Only the two darker steps are frames of this length; the final 0x0F is read from the screen
  // itself.
  ASSERT_EQ(fades.size(), 2u);
  EXPECT_EQ(fades[0].Char(20, 9), 'Q');
  EXPECT_EQ(fades[0].Attr(20, 9), 0x08);
  EXPECT_EQ(fades[1].Attr(20, 9), 0x07);
  EXPECT_EQ(AttrAt(20, 9), 0x0F);
}

TEST_F(ApplicationFormTest, BackspaceOnAnEmptyFieldBlanksItsFirstCell) {
  // PutCell counts from 0, so this is the cell CharAt and the field call (20, 9).
  PutCell(19, 8, 'z', 0x0F);
  PushLocalKeys("\b");
  std::pair<int, int> cursor_at_wait{0, 0};
  bool shown = false;
  on_frame = [&] {
    if (LocalKeyPressed() || shown) return;
    shown = true;
    cursor_at_wait = Cursor();
    PushLocalKeys("\r");
  };
  EXPECT_TRUE(EditField(10, 20, 9).empty());
  EXPECT_EQ(CharAt(20, 9), ' ');
  EXPECT_EQ(cursor_at_wait, std::make_pair(20, 9));
  EXPECT_EQ(LocalScreen().cursor_shape & kHiddenCursorShape, kHiddenCursorShape);
}

TEST_F(ApplicationFormTest, EnterOnAnEmptyFieldLeavesTheScreenAsItWas) {
  FillScreen('.', 0x07);
  // The whole video memory is compared, so neither a character nor a colour may change anywhere.
  const Video before = CurrentVideo();
  PushLocalKeys("\r");
  EXPECT_TRUE(EditField(10, 20, 9).empty());
  EXPECT_EQ(CurrentVideo(), before);
}

TEST_F(ApplicationFormTest, MessageLinesAreCentredWithTheOddSpaceAtTheEndAndFadeIn) {
  struct Case {
    std::string text;
    int front;
  };
  for (const Case& c : {Case{"ab", 36}, Case{"abc", 36}, Case{"Created!", 33}, Case{"", 37},
                        Case{std::string(74, 'm'), 0}}) {
    // Frames of the case before would otherwise be counted among the three fade steps.
    frames.clear();
    FillScreen('#', 0x1E);
    ShowMessageLine(c.text, 22);
    const std::string expected = std::string(static_cast<std::size_t>(c.front), ' ') + c.text +
                                 std::string(75 - static_cast<std::size_t>(c.front) - c.text.size(), ' ');
    EXPECT_EQ(TextAt(3, 22, 75), expected) << c.text;
    // Columns 2 and 78 lie just outside the 75 cells and must keep the fill.
    EXPECT_EQ(CharAt(2, 22), '#');
    EXPECT_EQ(CharAt(78, 22), '#');
    const std::vector<Frame> fades = FramesOf(50);
    ASSERT_EQ(fades.size(), 3u);
    EXPECT_EQ(fades[0].Attr(3, 22), 0x08);
    EXPECT_EQ(fades[1].Attr(3, 22), 0x07);
    EXPECT_EQ(fades[2].Attr(3, 22), 0x0F);
  }
}

}  // namespace
