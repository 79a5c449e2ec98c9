// The board writer's BBS files: CONFIG.RA, MODEM.RA, LIMITS.RA, LANGUAGE.RA, .RAL files,
// USERON.BBS and DORINFO1.DEF, read back through the kit's own readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "doorkit/session/language_file.h"
#include "doorkit/session/language_record.h"
#include "doorkit/session/raconfig.h"
#include "platform/dos.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// These tests run mkboard as a separate process on a description and judge it by its exit status,
// its printed text and the files in the board directory. Good descriptions must give status 0,
// after which the files are read through record images, through RalText or as raw bytes at known
// offsets. Faulty ones must give status 1 and a message that names the fault. Mkboard writes to
// the same "board" directory under the test's temporary directory each time, so a second run
// within one test meets what the first one left.
class MkboardBbsFilesTest : public TempDirTest {
 protected:
  // Appends to output without clearing it. A caller that reuses the string must empty it first, or
  // an older message could satisfy a search.
  int Mkboard(const std::string& description, std::string& output) const {
    // The quotes keep paths with blanks whole, and 2>&1 brings error messages into the same pipe
    // as normal output.
    const std::string command = std::string("'") + TUVO_BINARY_DIR + "/tools/mkboard' '" + description +
                                "' '" + Path("board") + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    // Reading goes on to the end of the pipe before pclose, so the tool can finish writing its
    // messages however many there are. Longer lines simply arrive in pieces of up to 511
    // characters.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Image must offer kSize and data(). A wrong file size is reported without stopping the test,
  // because a function that returns a value cannot use ASSERT.
  template <typename Image>
  Image ReadImage(const std::string& relative) const {
    Image image;
    const std::string bytes = FileBytes(relative);
    EXPECT_EQ(bytes.size(), Image::kSize) << relative;
    // The smaller size bounds the copy: a long file cannot overrun the image, and a short one
    // leaves the image's tail as it was constructed.
    std::memcpy(image.data(), bytes.data(), std::min(bytes.size(), Image::kSize));
    return image;
  }
};

TEST_F(MkboardBbsFilesTest, TheDemoBoardIsARemoteAccessBoard) {
  std::string output;
  ASSERT_EQ(Mkboard(std::string(TUVO_SOURCE_DIR) + "/demo/board.txt", output), 0) << output;
  // Ends in a backslash, so the expected paths below are made by appending a bare name.
  const std::string board_dir = DosPathOf(Path("board")) + "\\";

  const auto config = ReadImage<BbsConfigImage>("board/CONFIG.RA");
  EXPECT_EQ(config.SystemDir(), board_dir);
  EXPECT_EQ(config.LogFileName(), board_dir + "RA.LOG");
  EXPECT_EQ(config.BbsName(), "Dragon's Keep");
  EXPECT_TRUE(config.MultiLine());
  EXPECT_FALSE(config.LogStyleShort());
  EXPECT_EQ(config.StatusBg(), 3);
  EXPECT_EQ(config.PageStartTimes(0), "10:00");
  EXPECT_EQ(config.PageEndTimes(6), "23:30");
  EXPECT_FALSE(ReadImage<ModemConfigImage>("board/MODEM.RA").BreakOnPurge());

  const std::string limits = FileBytes("board/LIMITS.RA");
  // Three records of 80 bytes. This must stop the test on a mismatch, because the copy below takes
  // bytes 80 to 159 without a check.
  ASSERT_EQ(limits.size(), 3u * 80u);
  LimitsRecordImage second;
  std::memcpy(second.data(), limits.data() + 80, 80);
  EXPECT_EQ(second.Level(), 100);
  EXPECT_EQ(second.MinutesPerDay(), 90);

  const auto language = ReadImage<LanguageRecordImage>("board/LANGUAGE.RA");
  EXPECT_EQ(language.Name(), "English");
  EXPECT_EQ(language.RalPath(), board_dir + "ENGLISH.RAL");
  EXPECT_EQ(language.DisplayDir(), board_dir + "TXT\\");

  // Every text of the source comes back from the .RAL file, the rest are empty.
  const std::string ral = FileBytes("board/ENGLISH.RAL");
  // A view into ral, not a copy, so ral must stay alive and unchanged while it is used.
  const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(ral.data()), ral.size());
  std::ifstream source(std::string(TUVO_SOURCE_DIR) + "/demo/english.txt");
  std::string line;
  int texts = 0;
  while (std::getline(source, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first blank only. For "12 Press a key" blank is 2, n is 12 and the text starts
    // at position 3, with any further blanks kept.
    const auto blank = line.find(' ');
    const auto n = static_cast<std::uint16_t>(std::stoi(line.substr(0, blank)));
    EXPECT_EQ(RalText(file, n).value_or("<unreadable>"), line.substr(blank + 1)) << n;
    ++texts;
  }
  // Without this count a source file that failed to open would pass, as the loop would not run at
  // all.
  EXPECT_EQ(texts, 53);
  EXPECT_EQ(RalTextCount(file), 489);
  EXPECT_EQ(RalText(file, 3).value_or("<unreadable>"), "");

  const std::string useron = FileBytes("board/USERON.BBS");
  ASSERT_EQ(useron.size(), 214u);
  // A length byte of 11 comes before the eleven characters, twelve bytes in all.
  EXPECT_EQ(useron.substr(0, 12), "\x0BSysop Tamsk");
  EXPECT_EQ(useron[72], 1);

  EXPECT_EQ(config.MsgBaseDir(), board_dir);
  EXPECT_EQ(FileBytes("board/PAGESTAT.RA"), "1\r\n");
  // Three little-endian words: lowest 1, then highest and total both 0x1267, which is 4711. The
  // length 6 is given because the zero byte would otherwise end the literal early.
  EXPECT_EQ(FileBytes("board/MSGINFO.BBS"), std::string("\x01\x00\x67\x12\x67\x12", 6));
  EXPECT_EQ(FileBytes("board/USERS.BBS").size(), 57u * 1016u);
}

TEST_F(MkboardBbsFilesTest, NodeMessagesGoToTheirLinesFile) {
  // The first bar ends the line number and later bars belong to the text. {^A} stands for byte 1
  // and {^F} for byte 6, and two messages for one line share a file in the order given.
  MakeFile("desc.txt",
           "node-message 3 | From node 1: hello | and bye\n"
           "node-message 3 | Press Enter{^A} now, {^F}A\n"
           "node-message 12 | line twelve\n"
           "pagestat abc\n");
  std::string output;
  ASSERT_EQ(Mkboard(Path("desc.txt"), output), 0) << output;
  // The literal is split before the A, which would otherwise be read as another digit of the hex
  // escape.
  EXPECT_EQ(FileBytes("board/NODE3.RA"), "From node 1: hello | and bye\r\nPress Enter\x01 now, \x06" "A\r\n");
  EXPECT_EQ(FileBytes("board/NODE12.RA"), "line twelve\r\n");
  EXPECT_EQ(FileBytes("board/PAGESTAT.RA"), "abc\r\n");
}

TEST_F(MkboardBbsFilesTest, TheDorInfoDemoBoardHasOnlyItsDoorFile) {
  std::string output;
  ASSERT_EQ(Mkboard(std::string(TUVO_SOURCE_DIR) + "/demo/dorinfo-board.txt", output), 0) << output;
  // Twelve lines, matching the 1-12 range that the dorinfo statement accepts.
  EXPECT_EQ(FileBytes("board/DORINFO1.DEF"),
            "The Salt Marsh BBS\r\nIda\r\nMarsh\r\nCOM0\r\n0 BAUD,N,8,1\r\n0\r\nOla\r\nNordmann\r\n"
            "Bergen, Norway\r\n1\r\n50\r\n45\r\n");
  for (const char* name : {"CONFIG.RA", "EXITINFO.BBS", "LANGUAGE.RA", "USERON.BBS"})
    EXPECT_FALSE(FileExists(std::string("board/") + name)) << name;
}

// Texts of every length, so that the positions of the index run past many multiples of 256
// and up to the end of the 16-bit index.
TEST_F(MkboardBbsFilesTest, RalIndexEntriesStandForTheirPositions) {
  std::ostringstream source;
  std::vector<std::string> texts;
  for (int n = 1; n <= 600; ++n) {
    // 53 and 200 share no factor, so any 200 numbers in a row give each length from 0 to 199 once:
    // text 1 has 53 characters, text 4 has 12 and text 200 is empty. The letter changes with n, so
    // a neighbour's text is not taken for the right one.
    texts.push_back(std::string(static_cast<std::size_t>((n * 53) % 200), static_cast<char>('a' + n % 26)));
    source << n << ' ' << texts.back() << '\n';
  }
  MakeFile("texts.txt", source.str());
  MakeFile("desc.txt", "ral BIG.RAL | texts.txt\n");
  std::string output;
  ASSERT_EQ(Mkboard(Path("desc.txt"), output), 0) << output;
  const std::string ral = FileBytes("board/BIG.RAL");
  // The texts alone come to 3 x 19900 = 59700 bytes. The check makes sure the index is really
  // tried at high positions.
  ASSERT_GT(ral.size(), 50000u);
  const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(ral.data()), ral.size());
  for (std::uint16_t n = 1; n <= 600; ++n)
    ASSERT_EQ(RalText(file, n).value_or("<unreadable>"), texts[n - 1]) << n;

  // Past what 16-bit positions reach.
  std::ostringstream too_big;
  // 400 texts of 250 characters make 100000 bytes, past the 65535 that 16 bits can hold. The
  // description stays the same; only its text file is replaced.
  for (int n = 1; n <= 400; ++n) too_big << n << ' ' << std::string(250, 'x') << '\n';
  MakeFile("texts.txt", too_big.str());
  output.clear();
  EXPECT_EQ(Mkboard(Path("desc.txt"), output), 1);
  EXPECT_NE(output.find("do not fit the 16-bit index"), std::string::npos) << output;
}

TEST_F(MkboardBbsFilesTest, RefusesFaultyStatements) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"config Nothing = 1", "no CONFIG.RA field Nothing"},
      {"config MultiLine = maybe", "MultiLine cannot be maybe"},
      {"config StatusFg = 300", "StatusFg cannot be 300"},
      {"config BbsName = " "0123456789012345678901234567890", "BbsName longer than 30"},
      {"config PageStartTimes = 08:00 09:00", "PageStartTimes cannot be"},
      {"config SysopName", "config needs <field> = <value>"},
      {"modem BreakOnPurge = 2", "BreakOnPurge cannot be 2"},
      {"limit 10", "limit needs level | minutes"},
      {"limit 10 | 70000", "limit value is not 0-65535: 70000"},
      {"language English", "language needs name | .RAL path"},
      {"useron Ola | 300", "useron node is not 0-255"},
      {"dorinfo 13 = x", "dorinfo line is not 1-12: 13"},
      {"ral ../OUT.RAL | texts.txt", "ral needs <file name in the board>"},
      {"ral OUT.RAL | missing.txt", "cannot read"},
      {"node-message 0 | hi", "node-message line is not 1-255: 0"},
      {"node-message 3", "node-message needs <line> | <text>"},
      {"msginfo 1 | 2", "msginfo needs lowest | highest | total"},
      {"msginfo 1 | 2 | 70000", "msginfo word is not 0-65535: 70000"},
      {"users many", "users is not 0-10000: many"},
  };
  for (const Case& c : cases) {
    MakeFile("bad.txt", std::string("# a comment\n") + c.line + "\n");
    // Fresh for each case, so a message from an earlier row cannot make a later one pass.
    std::string output;
    EXPECT_EQ(Mkboard(Path("bad.txt"), output), 1) << c.line;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.line << ": " << output;
  }
  // A fault inside the text file must be reported with that file's own name and line, not with the
  // line of the ral statement that uses it.
  MakeFile("texts.txt", "1 fine\nnot a number\n");
  MakeFile("bad.txt", "ral OUT.RAL | texts.txt\n");
  std::string output;
  EXPECT_EQ(Mkboard(Path("bad.txt"), output), 1);
  EXPECT_NE(output.find("texts.txt: line 2"), std::string::npos) << output;
}

}  // namespace
