// The music compiler as the build runs it: a score in, the HSC module's bytes out, and a
// fault in the score stops the build with its line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "testing/clean_state_test.h"

namespace {

// Runs the built hscc program on small scores and checks the module it writes byte by byte.
// Compile passes the score through a scratch directory and returns the status, the error output
// and the raw output file, all read before the directory is removed. The offsets below then locate
// instruments, the order list and pattern cells in those bytes. Faulty scores are judged by status
// and message alone.
struct Result {
  int status = 0;
  std::string messages;
  std::vector<std::uint8_t> bytes;
};

Result Compile(const std::string& score) {
  const ScratchDir dir;
  EXPECT_TRUE(dir.Made());
  const std::string in = dir.Path("in.score");
  const std::string out = dir.Path("out.hsc");
  const std::string err = dir.Path("messages.err");
  // The temporary stream closes at the end of this statement, so the score is on disk before the
  // command reads it.
  std::ofstream(in, std::ios::binary) << score;
  const std::string command = std::string(TUVO_BINARY_DIR) + "/hscc '" + in + "' '" + out + "' 2>'" + err + "'";
  Result r;
  r.status = std::system(command.c_str());
  std::stringstream messages;
  messages << std::ifstream(err).rdbuf();
  r.messages = messages.str();
  std::ifstream module(out, std::ios::binary);
  r.bytes.assign(std::istreambuf_iterator<char>(module), std::istreambuf_iterator<char>());
  return r;
}

// The module opens with 128 instruments of 12 bytes, so the order list starts at 1536; its 51
// bytes put the first pattern at 1587.
constexpr std::size_t kOrders = 128 * 12;
constexpr std::size_t kPatterns = kOrders + 51;

std::size_t CellAt(int pattern, int row, int channel) {
  // A pattern is 64 rows of 9 channels at two bytes a cell, 1152 bytes in all. Row 63, channel 8
  // starts at 1150 within it, its last cell.
  return kPatterns + static_cast<std::size_t>(pattern) * 1152 + static_cast<std::size_t>(row * 9 + channel) * 2;
}

using HsccTest = CleanStateTest;

TEST_F(HsccTest, WritesInstrumentsOrdersAndCells) {
  const Result r = Compile(
      "# a comment\n"
      "instrument 3 organ mod 21 12 74 33 1 car 22 C5 63 34 2 fb 5 add fine 2\n"
      "order 1 0 1\n"
      "pattern 1\n"
      "00 C-0 C#4 B-7 off @3 ...:C8 A-4:F3 ... ...   # nine cells\n"
      "63 ... ... ... ... ... ... ... ... D-2\n"
      "pattern 0\n");
  ASSERT_EQ(r.status, 0) << r.messages;
  // Pattern 0 has no rows in the score but still takes its full 1152 bytes. The check also guards
  // the indexing below.
  ASSERT_EQ(r.bytes.size(), kPatterns + 2 * 1152);

  // Level C5 has bit 6 set and becomes 45, while 12 has it clear and stays. Feedback 5 shifted
  // left by one, plus 1 for add, gives 0x0B; fine 2 goes into the high digit as 0x20.
  const std::vector<std::uint8_t> organ(r.bytes.begin() + 3 * 12, r.bytes.begin() + 4 * 12);
  // Carrier before modulator per register; the level byte with bit 6 set is stored with bit
  // 7 flipped, as AdPlug's loader flips it back.
  EXPECT_EQ(organ, (std::vector<std::uint8_t>{0x22, 0x21, 0x45, 0x12, 0x63, 0x74, 0x34, 0x33, 0x0B, 2, 1, 0x20}));

  EXPECT_EQ(r.bytes[kOrders], 1);
  EXPECT_EQ(r.bytes[kOrders + 1], 0);
  EXPECT_EQ(r.bytes[kOrders + 2], 1);
  // Unused order slots up to the 51st hold 0xFF.
  for (std::size_t i = 3; i < 51; ++i) EXPECT_EQ(r.bytes[kOrders + i], 0xFF) << i;

  struct Cell {
    int row, channel;
    std::uint8_t note, effect;
  };
  // A note is octave * 12 + semitone + 1, which keeps 0 for an empty cell: C-0 is 1 and B-7 is 96.
  // Here off is 0x7F, and @3 is 0x80 with the instrument number in the effect byte.
  for (const Cell& c : {Cell{0, 0, 1, 0}, Cell{0, 1, 4 * 12 + 2, 0}, Cell{0, 2, 96, 0}, Cell{0, 3, 0x7F, 0},
                        Cell{0, 4, 0x80, 3}, Cell{0, 5, 0, 0xC8}, Cell{0, 6, 4 * 12 + 10, 0xF3}, Cell{0, 7, 0, 0},
                        Cell{63, 8, 2 * 12 + 3, 0}}) {
    EXPECT_EQ(r.bytes[CellAt(1, c.row, c.channel)], c.note) << c.row << "/" << c.channel;
    EXPECT_EQ(r.bytes[CellAt(1, c.row, c.channel) + 1], c.effect) << c.row << "/" << c.channel;
  }
}

TEST_F(HsccTest, FaultsStopWithTheirLine) {
  struct Case {
    const char* score;
    const char* message;
  };
  const Case cases[] = {
      {"order 0\npattern 0\n00 H-4 ... ... ... ... ... ... ... ...\n", ":3: error: cell \"H-4\""},
      {"order 0\npattern 0\n00 ... ... ...\n", ":3: error: nine cells expected"},
      {"order 0\npattern 0\n00 ... ... ... ... ... ... ... ... ... ...\n", ":3: error: more than nine cells"},
      {"order 0\npattern 0\n05 ... ... ... ... ... ... ... ... ...\n04 ... ... ... ... ... ... ... ... ...\n",
       ":4: error: rows must rise"},
      {"order 0 2\npattern 0\n", "error: the order list names pattern 2"},
      {"pattern 0\n", "error: no order list"},
      {"order 0\npattern 0\n00 @3:C0 ... ... ... ... ... ... ... ...\n", ":3: error: an instrument change takes no effect"},
      {"instrument 200 x mod 0 0 0 0 0 car 0 0 0 0 0 fb 0 fm\n", ":1: error: instrument \"200\""},
      {"instrument 1 x mod 0 0 0 0 0 car 0 0 0 0 0 fb 9 fm\n", ":1: error: feedback \"9\""},
      {"instrument 1 x mod 0 0 0 0 0 car 0 0 0 0 0 fb 1 am\n", ":1: error: connection must be fm or add"},
      {"00 ... ... ... ... ... ... ... ... ...\n", ":1: error: a row before the first pattern"},
  };
  for (const Case& c : cases) {
    const Result r = Compile(c.score);
    EXPECT_NE(r.status, 0) << c.score;
    // The text need only occur somewhere in the output, so the expected messages can leave out the
    // file name before the line number.
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.score << "\n" << r.messages;
  }
}

}  // namespace
