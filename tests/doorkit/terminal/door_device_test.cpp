#include "doorkit/terminal/door_device.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "doorkit/door.h"
#include "platform/dos.h"
#include "support/text_device_fixture.h"

namespace {

using namespace device_test;

class TextDeviceTest : public DeviceTest {};

// ---- Installation ----------------------------------------------------------------------

TEST_F(TextDeviceTest, InstallationGivesBothStandardFilesTheDoorsDevice) {
  for (const TextRec* f : {&StdInput, &StdOutput}) {
    EXPECT_EQ(f->handle, 0xFFFF);
    EXPECT_EQ(f->buf_size, 128);
    EXPECT_EQ(f->open_func, &DoorOpen);
    EXPECT_EQ(f->inout_func, &DoorInOut);
    EXPECT_TRUE(f->name.empty());
  }
  EXPECT_EQ(StdInput.mode, kFmInput);
  EXPECT_EQ(StdOutput.mode, kFmOutput);
  EXPECT_EQ(StdOutput.flush_func, &DoorInOut);
  // Flushing input must not read a line.
  ASSERT_NE(StdInput.flush_func, nullptr);
  EXPECT_NE(StdInput.flush_func, &DoorInOut);
  EXPECT_EQ(StdInput.flush_func(StdInput), 0);
  EXPECT_EQ(StdOutput.close_func(StdOutput), 0);
}

TEST_F(TextDeviceTest, TheSavedOutputShowsOnTheLocalScreenOnly) {
  TextWrite(Session().SavedOutput, "`f14:local");
  EXPECT_EQ(ScreenRow(1), "`f14:local");
  EXPECT_EQ(SentToCaller(), "");
  DoorWrite("both");
  EXPECT_EQ(SentToCaller(), "both");
  EXPECT_EQ(ScreenRow(1), "`f14:localboth");
}

TEST_F(TextDeviceTest, AssignDoorLeavesTheRecordClosed) {
  TextRec f;
  f.mode = kFmOutput;
  f.buf_pos = 5;
  AssignDoor(f);
  EXPECT_EQ(f.mode, kFmClosed);
  EXPECT_EQ(f.buf_pos, 0);
  EXPECT_EQ(f.close_func(f), 0);
  ASSERT_EQ(TextRewrite(f), 0);
  TextWrite(f, "own record");
  EXPECT_EQ(SentToCaller(), "own record");
}

// ---- Pieces ----------------------------------------------------------------------------

struct PieceCase {
  const char* name;
  std::string written;
  std::string sent;
};

TEST_F(TextDeviceTest, LongWritesArriveInPiecesThatKeepCodesAndWritesOfCodesApart) {
  const PieceCase cases[] = {
      {"300 bytes arrive whole and in order", std::string(300, 'p'), std::string(300, 'p')},
      {"a code split over the piece boundary", std::string(126, 'a') + "`f14:b",
       std::string(126, 'a') + "\x1B[1;33mb"},
      // After 128 letters the cursor is at column 49 of row 2; the second piece centres.
      {"a second piece that starts with the centring code", std::string(128, 'x') + "`C:abcde",
       std::string(128, 'x') + "\x1B[10Dabcde"},
      // The code writes its ten characters through the device while its own piece is
      // being processed; the rest of the piece must follow them once, not be written again.
      {"a code that writes in the middle of a piece", "a`d196,10:b",
       "a" + std::string(10, '\xC4') + "b"},
      {"a code that writes near the end of a full piece",
       std::string(120, 'c') + "`d65,3:" + std::string(20, 'e'),
       std::string(120, 'c') + "AAA" + std::string(20, 'e')},
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLocalScreen();
    TextAttr = 7;
    Session().RemoteAttr = 7;
    ForgetSent();
    DoorWrite(c.written);
    EXPECT_EQ(SentToCaller(), c.sent);
  }
}

// A door that writes a character at a time gets what one write of the whole text gives, on
// both screens, while a code or an AVATAR command is being collected over the writes.
TEST_F(TextDeviceTest, WritesOfOneCharacterGiveWhatTheWholeWriteGives) {
  struct OneByOneCase {
    const char* name;
    Emulation emulation;
    std::string text;
  };
  const OneByOneCase cases[] = {
      {"plain text", Emulation::kAnsi, "plain, text!"},
      {"a backtick colour code", Emulation::kAnsi, "a`f14:bc`d65,3:d"},
      {"the colour collector of the system's data code", Emulation::kAnsi, "a\x0B[1Exy"},
      {"the caller's data code", Emulation::kAnsi, "a\x06" "Ab"},
      {"an AVATAR colour and a repeat", Emulation::kAvatar, "ab\x16\x01\x1E" "cd\x19x\x03" "ef"},
      {"ANSI colours, moves and a clear of the local interpreter", Emulation::kAnsi,
       "a\x1B[1;33mb\x1B[2Cc\x1B[0;34;40m\xDB\x1B[1Dd\x1B[K"},
      {"AVATAR insert mode", Emulation::kAvatar, "abcd\x16\x05\x16\x05\x16\x09" "xy"},
  };
  for (const OneByOneCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetEmulation(c.emulation);
    const auto start_again = [] {
      ResetLocalScreen();
      TextAttr = 7;
      Session().RemoteAttr = 7;
      ForgetSent();
    };
    start_again();
    DoorWrite(c.text);
    const std::string whole_sent = SentToCaller();
    const std::string whole_row = ScreenRow(1);
    const std::uint8_t whole_attr = CellAttr(1, 0);
    start_again();
    for (const char ch : c.text) DoorWrite(std::string_view(&ch, 1));
    EXPECT_EQ(SentToCaller(), whole_sent);
    EXPECT_EQ(ScreenRow(1), whole_row);
    EXPECT_EQ(CellAttr(1, 0), whole_attr);
  }
}

TEST_F(TextDeviceTest, EachWriteIsFlushedAtItsEnd) {
  DoorWrite("one");
  EXPECT_EQ(SentToCaller(), "one");
  EXPECT_EQ(StdOutput.buf_pos, 0);
  DoorWriteLn("two");
  EXPECT_EQ(SentToCaller(), "onetwo\r\n");
  EXPECT_EQ(LocalWhereX(), 1);
  EXPECT_EQ(LocalWhereY(), 2);
  DoorWriteLn();
  EXPECT_EQ(SentToCaller(), "onetwo\r\n\r\n");
}

TEST_F(TextDeviceTest, ALocalSessionSendsNothingButDrawsEverything) {
  Session().LocalSession = true;
  SetFossilPort(kNoFossilPort);
  DoorWrite("`f14:local");
  EXPECT_EQ(SentToCaller(), "");
  EXPECT_EQ(ScreenRow(1), "local");
  EXPECT_EQ(CellAttr(0, 0), 0x0E);
}

// The control codes of the BBS are not interpreted yet: their bytes go on as text.
// ---- Centring --------------------------------------------------------------------------

struct CentreCase {
  const char* name;
  std::string written;
  int column;  // where the visible text starts on row 5
  std::string sent;
};

TEST_F(TextDeviceTest, APieceThatStartsWithTheCentringCodeIsCentredOnItsRow) {
  const CentreCase cases[] = {
      {"five letters", "`C:abcde", 39, "\x1B[38Cabcde"},
      {"lower-case letter", "`c:abcde", 39, "\x1B[38Cabcde"},
      {"codes are not counted", "`C:`f14:ab`b1:cde", 39, "\x1B[38C\x1B[1;33mab\x1B[44mcde"},
      {"counted up to the line end", "`C:abc\r\nlonger line", 40, "\x1B[39Cabc\r\nlonger line"},
      {"an empty line", "`C:", 41, "\x1B[40C"},
      {"80 characters", "`C:" + std::string(80, 'w'), 1, std::string(80, 'w')},
      {"81 characters start at column 1", "`C:" + std::string(81, 'w'), 1,
       std::string(81, 'w')},
  };
  for (const CentreCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLocalScreen();
    TextAttr = 7;
    Session().RemoteAttr = 7;
    LocalGotoXY(1, 5);
    ForgetSent();
    DoorWrite(c.written);
    EXPECT_EQ(SentToCaller(), c.sent);
    const std::string row = ScreenRow(5);
    if (row.empty()) {
      EXPECT_EQ(LocalWhereX(), c.column);
    } else {
      EXPECT_EQ(row.find_first_not_of(' '), static_cast<std::size_t>(c.column - 1));
    }
  }
}

TEST_F(TextDeviceTest, CentringCountsFromAnyColumnOnTheCurrentRow) {
  LocalGotoXY(70, 12);
  DoorWrite("`C:abcde");
  EXPECT_EQ(SentToCaller(), "\x1B[31Dabcde");
  EXPECT_EQ(ScreenRow(12).substr(38), "abcde");
}

TEST_F(TextDeviceTest, CentringWorksForPlainCallersWithBlanks) {
  SetEmulation(Emulation::kPlain);
  DoorWrite("`C:abcde");
  EXPECT_EQ(SentToCaller(), std::string(38, ' ') + "abcde");
}

// ---- AVATAR patterns -------------------------------------------------------------------

TEST_F(TextDeviceTest, AnAvatarPatternIsRepeatedThroughTheCodes) {
  SetEmulation(Emulation::kAvatar);
  DoorWrite(Bytes({0x16, 0x19, 0x06, '`', 'f', '1', '4', ':', 'y', 0x02}));
  EXPECT_EQ(SentToCaller(), "\x16\x01\x0Eyy");
  EXPECT_EQ(ScreenRow(1), "yy");
}

TEST_F(TextDeviceTest, AnAvatarCommandSplitOverTwoWritesStaysWhole) {
  SetEmulation(Emulation::kAvatar);
  DoorWrite("ab\x16");
  DoorWrite("\x01\x1E`f15:cd\x16\x08\x03\x05" "ef");
  EXPECT_EQ(SentToCaller(), "ab\x16\x01\x1E\x16\x01\x1F" "cd\x16\x08\x03\x05" "ef");
  EXPECT_EQ(ScreenRow(1), "abcd");
  EXPECT_EQ(ScreenRow(3), "    ef");
  EXPECT_EQ(CellAttr(4, 2), 0x1F);
}

TEST_F(TextDeviceTest, APatternInsideAPatternIsShownAsTextAndTheOutputEnds) {
  SetEmulation(Emulation::kAvatar);
  const std::string inner = Bytes({0x16, 0x19, 0x02, 'y', 'z', 0xFF});
  DoorWrite(Bytes({0x16, 0x19, 0x06}) + inner + Bytes({0x02}));
  EXPECT_EQ(SentToCaller(), inner + inner);
  // A pattern left open at the end of one repetition completes in the next, as text.
  ForgetSent();
  const std::string open_tail = Bytes({'a', 0x16, 0x19, 0x02});
  DoorWrite(Bytes({0x16, 0x19, 0x04}) + open_tail + Bytes({0xFF}));
  std::string expected;
  for (int i = 0; i < 254; ++i) expected += open_tail;
  EXPECT_EQ(SentToCaller(), expected + "a");
}

// ---- Display files ---------------------------------------------------------------------

TEST_F(TextDeviceTest, ADisplayFilesBytesGoThroughTheCodes) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tuvo_display_" + std::to_string(::getpid()) + ".ans");
  {
    std::ofstream out(file, std::ios::binary);
    out << "`C:abcde\r\n" << std::string(200, '-') << "`f14:Y";
  }
  EXPECT_EQ(DoorDisplayFile(DosPathOf(file.string()), "", false), 0);
  std::filesystem::remove(file);
  EXPECT_EQ(SentToCaller(), "\x1B[38Cabcde\r\n" + std::string(200, '-') + "\x1B[1;33mY");
  ForgetSent();
  EXPECT_EQ(DoorDisplayFile(DosPathOf(file.string()), "", false), 1);
  EXPECT_EQ(SentToCaller(), "");
}

}  // namespace
