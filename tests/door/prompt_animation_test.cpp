#include "door/prompt_animation.h"

#include <gtest/gtest.h>

#include <string>

#include "support/veldran_fixture.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "testing/scripted_keys.h"

namespace veldran_test {
namespace {

class PromptAnimationTest : public VeldranBoard {
 protected:
  void Open(const std::string& bytes) {
    WriteFile("VELDRAN.PMT", bytes);
    AssignText(file_, BoardPath("VELDRAN.PMT"));
    ASSERT_EQ(TextReset(file_), 0);
  }
  void TearDown() override {
    if (file_.mode != kFmClosed) TextClose(file_);
    VeldranBoard::TearDown();
  }
  // One frame; the milliseconds it paused come back in paused_ms.
  bool Frame() {
    const std::int64_t before = SteadyMs();
    const bool over = PlayPromptFrame(file_, key_seen_);
    paused_ms_ = SteadyMs() - before;
    return over;
  }

  TextRec file_;
  bool key_seen_ = false;
  std::int64_t paused_ms_ = 0;
};

TEST_F(PromptAnimationTest, LinesInTurnEachOverThePreviousOne) {
  Open("first\r\nab\r\nxyz\r\n");
  const char* rows[] = {"first", "abrst", "xyzst", "first", "abrst"};
  for (const char* expected : rows) {
    EXPECT_FALSE(Frame());
    EXPECT_EQ(TextAt(1, 23, 6), std::string(expected) + " ");
    EXPECT_EQ(paused_ms_, 55);  // DoorDelay(30) is one tick
  }
  EXPECT_EQ(RowText(24), std::string(80, ' '));
}

TEST_F(PromptAnimationTest, AnEmptyLineIsNoFrameOfItsOwn) {
  Open("AB\r\n\r\nCD\r\nEF");  // the last line without a line end
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(Frame());  // CR and LF go out, "CD" follows on the next row in the same frame
  EXPECT_EQ(paused_ms_, 55);
  EXPECT_EQ(TextAt(1, 23, 3), "AB ");
  EXPECT_EQ(TextAt(1, 24, 3), "CD ");
  EXPECT_FALSE(Frame());
  EXPECT_EQ(TextAt(1, 23, 3), "EF ");
  EXPECT_FALSE(Frame());  // back to the start
  EXPECT_EQ(TextAt(1, 23, 3), "AB ");
}

TEST_F(PromptAnimationTest, LineEndsAndTheEndOfTheFile) {
  // A lone LF is a character of the line; Ctrl-Z ends the file.
  Open("a\nb\r\nlast\x1A" "after");
  EXPECT_FALSE(Frame());
  EXPECT_EQ(CellChar(0, 22), 'a');
  EXPECT_EQ(CellChar(1, 23), 'b');
  EXPECT_FALSE(Frame());
  EXPECT_EQ(TextAt(1, 23, 5), "last ");
  EXPECT_FALSE(Frame());
  EXPECT_EQ(TextAt(1, 23, 5), "aast ");  // "a" again over "last", then LF and "b" below
}

TEST_F(PromptAnimationTest, AKeyEndsTheFrameAfterTheCurrentCharacter) {
  Open("first\r\nsecond\r\n");
  EXPECT_FALSE(Frame());
  PushLocalKeys("x");
  EXPECT_TRUE(Frame());
  EXPECT_EQ(TextAt(1, 23, 6), "sirst ");
  EXPECT_EQ(paused_ms_, 0);
  EXPECT_TRUE(LocalKeyPressed());  // the door never reads the key
}

TEST_F(PromptAnimationTest, AFileWithoutCharactersWritesNothingAndStillPauses) {
  for (const char* bytes : {"", "\x1A", "\x1A" "ignored"}) {
    ResetLocalScreen();
    ResetKeyboard();
    key_seen_ = false;
    Open(bytes);
    for (int turn = 0; turn < 3; ++turn) {
      EXPECT_FALSE(Frame());
      EXPECT_EQ(paused_ms_, 55);
    }
    EXPECT_EQ(RowText(23), std::string(80, ' '));
    PushLocalKeys("x");  // seen after a frame that wrote nothing: over at the end of the file
    EXPECT_TRUE(Frame());
    EXPECT_EQ(paused_ms_, 55);
    EXPECT_EQ(RowText(23), std::string(80, ' '));
    TextClose(file_);
  }
}

}  // namespace
}  // namespace veldran_test
