#include "door/veldran.h"

#include <gtest/gtest.h>

#include <string>

#include "support/veldran_fixture.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace veldran_test {
namespace {

using VeldranFlowTest = VeldranBoard;

std::string Padded(std::string_view text) {
  std::string row(text);
  row.resize(80, ' ');
  return row;
}

TEST_F(VeldranFlowTest, MissingFilesAreReportedBeforeAnythingElse) {
  struct Case {
    const char* what;
    const char* remove;
    const char* param;
    const char* message;
  };
  // The order of the checks shows in the cases: the prompt file is looked for before the picture,
  // and both before the help parameter is acted on.
  const Case cases[] = {
      {"no prompt file", "VELDRAN.PMT", "", "veldran.pmt not found!"},
      {"no picture", "VELDRAN.ANS", "", "veldran.ans not found!"},
      {"no picture, help asked", "VELDRAN.ANS", "/?", "veldran.ans not found!"},
      {"neither", "*", "/?", "veldran.pmt not found!"},
  };
  for (const Case& c : cases) {
    FreshBoard();
    if (std::string(c.remove) == "*") {
      RemoveFile("VELDRAN.PMT");
      RemoveFile("VELDRAN.ANS");
    } else {
      RemoveFile(c.remove);
    }
    WriteNumberedCallers(3);
    // Cell coordinates start at 0, so this lands on screen row 13, the row checked below.
    PutCell(40, 12, 'x', 0x1E);  // cleared before the message
    EXPECT_EQ(RunDoor({c.param}), 0) << c.what;
    EXPECT_EQ(RowText(1), Padded(c.message)) << c.what;
    EXPECT_EQ(RowText(13), std::string(80, ' ')) << c.what;
  }
}

TEST_F(VeldranFlowTest, OnlyPlainFilesCount) {
  RemoveFile("VELDRAN.PMT");
  // A directory of the right name does not pass for the prompt file.
  MakeDir("VELDRAN.PMT");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_EQ(RowText(1), Padded("veldran.pmt not found!"));
}

TEST_F(VeldranFlowTest, NamesAreFoundInAnyCase) {
  RemoveFile("VELDRAN.PMT");
  RemoveFile("VELDRAN.ANS");
  WriteFile("veldran.pmt", "");
  WriteFile("Veldran.Ans", "picture");
  WriteNumberedCallers(1);
  TypeAfterTitle("x");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_EQ(TextAt(1, 1, 7), "picture");
}

TEST_F(VeldranFlowTest, HelpText) {
  for (const char* param : {"/?", "?"}) {
    FreshBoard();
    // NOLOCAL as the second parameter changes nothing.
    EXPECT_EQ(RunDoor({param, "NOLOCAL"}), 0) << param;
    EXPECT_EQ(RowText(1), std::string(80, ' '));
    EXPECT_EQ(RowText(2), Padded(CP437("■ If you don't want local logons to appear")));
    EXPECT_EQ(RowText(3), Padded(CP437("■ use NOLOCAL as the first parameter.")));
    EXPECT_EQ(RowText(4), Padded(CP437("■ Like This: C:\\VELDRAN\\VELDRAN.EXE NOLOCAL *M")));
    EXPECT_EQ(CellAttr(0, 1), 7);
    EXPECT_EQ(CellAttr(0, 2), 7);
    EXPECT_EQ(CellAttr(0, 3), 8);
    EXPECT_EQ(CellAttr(0, 4), 7);  // the screen after the text is as it was
    EXPECT_EQ(LocalWhereY(), 5);
  }
}

// A fresh board has no LASTCALL.BBS. Opening it fails only after the picture and the title are
// drawn, and the run ends with DOS error 2, file not found.
TEST_F(VeldranFlowTest, MissingLastCallersFileIsRunTimeErrorTwo) {
  WriteFile("VELDRAN.ANS", "picture");
  EXPECT_EQ(RunDoor(), 2);
  EXPECT_EQ(TextAt(1, 1, 7), "picture");
  EXPECT_EQ(TextAt(24, 6, 25), "Veldran - Coded By Dorvel");
  EXPECT_EQ(CellAttr(23, 5), 8);
  EXPECT_EQ(RowText(11).substr(2, 6), "      ");  // no list, no animation
  EXPECT_EQ(RowText(23), std::string(80, ' '));
}

TEST_F(VeldranFlowTest, NormalRunEndsWithTheCreditsAndErrorlevelZero) {
  WriteFile("VELDRAN.PMT", "Hit a key!\r\n");
  WriteLastCallers({{.name = "Ann", .location = "Oslo", .count = 7, .speed = 0},
                    {.name = "Bob", .location = "Bergen", .count = 8, .speed = 14400}});
  TypeAfterTitle("q");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_EQ(TextAt(3, 11, 3), "Bob");
  EXPECT_EQ(TextAt(73, 11, 5), "14400");
  EXPECT_EQ(TextAt(3, 12, 3), "Ann");
  EXPECT_EQ(TextAt(73, 12, 5), "Local");
  // The key came in the first frame's pause: the next frame ended after its first character.
  EXPECT_EQ(TextAt(1, 23, 11), "Hit a key! ");

  // The credits leave both texts dark grey but for their last two characters.
  const std::string title = "Veldran - Coded By Dorvel";
  const std::string credit = "       Ansi By Tamsk";
  EXPECT_EQ(TextAt(24, 6, title.size()), title);
  EXPECT_EQ(TextAt(23, 7, credit.size()), credit);
  for (std::size_t j = 1; j <= title.size(); ++j) {
    const std::uint8_t want = j == title.size() ? 15 : j == title.size() - 1 ? 7 : 8;
    EXPECT_EQ(CellAttr(static_cast<int>(22 + j), 5), want) << "title character " << j;
  }
  for (std::size_t j = 1; j <= credit.size(); ++j) {
    const std::uint8_t want = j == credit.size() ? 15 : j == credit.size() - 1 ? 7 : 8;
    EXPECT_EQ(CellAttr(static_cast<int>(21 + j), 6), want) << "credit character " << j;
  }
  EXPECT_EQ(CellAttr(22, 5), 3);  // nothing drawn before either text: the session's clear
  EXPECT_EQ(CellAttr(21, 6), 3);
}

TEST_F(VeldranFlowTest, TheCreditsTakeOneTickAStep) {
  WriteNumberedCallers(0);
  WriteFile("VELDRAN.PMT", "");
  TypeAfterTitle("q");
  const std::uint32_t before = BiosTicks();
  EXPECT_EQ(RunDoor(), 0);
  // The board has no LANGUAGE.RA: start-up pauses twice for a second (36 ticks) before it
  // falls back to the built-in texts. Then two animation frames (the key comes in the first
  // one's pause, the second sees it) and 24 + 19 steps of the texts.
  EXPECT_EQ(BiosTicks() - before, 36u + 2 + 24 + 19);
}

TEST_F(VeldranFlowTest, NoLocalFromTheCommandLine) {
  struct Case {
    const char* param;
    const char* row11;
    const char* row12;
  };
  const Case cases[] = {
      {"nolocal", "Ann  ", "     "}, {"NoLocal", "Ann  ", "     "}, {"NOLOCAL", "Ann  ", "     "},
      {"NOLOCALX", "Sysop", "Ann  "}, {"-?", "Sysop", "Ann  "},      {"/h", "Sysop", "Ann  "},
  };
  for (const Case& c : cases) {
    FreshBoard();
    WriteLastCallers({{.name = "Ann", .location = "Oslo", .speed = 2400},
                      {.name = "Sysop", .location = "Here", .speed = 0}});
    TypeAfterTitle("q");
    EXPECT_EQ(RunDoor({c.param}), 0) << c.param;
    EXPECT_EQ(TextAt(3, 11, 5), c.row11) << c.param;
    EXPECT_EQ(TextAt(3, 12, 5), c.row12) << c.param;
  }
}

}  // namespace
}  // namespace veldran_test
