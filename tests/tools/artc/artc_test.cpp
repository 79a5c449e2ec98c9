// The picture compiler as the build runs it: a cell source in, a ScreenImage constant out,
// and a fault in the source stops the build with its place.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "testing/clean_state_test.h"

namespace {

// Runs the built artc program on short cell sources and checks what comes back. Compile writes the
// source into a scratch directory, starts the program through the shell and gathers its status,
// its error output and the byte constants found in the generated C++ text. One test follows glyphs
// and colours into character and attribute bytes; the other expects failure, a fitting message and
// no bytes.
struct Result {
  int status = 0;
  std::string messages;
  std::vector<int> bytes;
};

Result Compile(const std::string& source, int rows) {
  const ScratchDir dir;
  EXPECT_TRUE(dir.Made());
  const std::string in = dir.Path("in.art");
  const std::string out = dir.Path("out.cpp");
  const std::string err = dir.Path("messages.err");
  std::ofstream(in, std::ios::binary) << source;
  const std::string command = std::string(TUVO_BINARY_DIR) + "/artc '" + in + "' '" + out + "' kTest " +
                              std::to_string(rows) + " 2>'" + err + "'";
  Result r;
  // This is the shell's wait status, not the plain exit code, so the tests compare it only with 0.
  r.status = std::system(command.c_str());
  std::stringstream messages;
  messages << std::ifstream(err).rdbuf();
  r.messages = messages.str();
  std::stringstream code;
  code << std::ifstream(out).rdbuf();
  static const std::regex hex("0x([0-9A-F]{2}),");
  // The regex iterators point into this string, so it must outlive the loop.
  const std::string text = code.str();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), hex); it != std::sregex_iterator(); ++it)
    r.bytes.push_back(std::stoi((*it)[1], nullptr, 16));
  return r;
}

using ArtcTest = CleanStateTest;

TEST_F(ArtcTest, CompilesGlyphsAndColourLayersIntoCells) {
  const Result r = Compile(
      "# a comment\n"
      "@chars\n"
      "A╔▓\n"
      "\n"
      "@fg\n"
      "F1\n"
      "  c\n"
      "@bg\n"
      " 9\n"
      "\n",
      2);
  ASSERT_EQ(r.status, 0) << r.messages;
  ASSERT_EQ(r.bytes.size(), 320u);
  // Background is the high digit of the attribute and foreground the low one: 9 and 1 give 0x91
  // for the second cell. A cell without colours gets 0x07.
  EXPECT_EQ(std::vector<int>(r.bytes.begin(), r.bytes.begin() + 8),
            (std::vector<int>{'A', 0x0F, 0xC9, 0x91, 0xB2, 0x07, ' ', 0x07}));
  // A row is 80 cells of two bytes, so 160 + 4 is the third cell of row 2.
  EXPECT_EQ(r.bytes[160 + 4], ' ');
  EXPECT_EQ(r.bytes[160 + 5], 0x0C);  // a colour on a blank cell
  EXPECT_EQ(r.bytes[318], ' ');
  EXPECT_EQ(r.bytes[319], 0x07);
}

TEST_F(ArtcTest, FaultsInTheSourceStopTheBuildWithTheirPlace) {
  struct Case {
    const char* source;
    const char* message;
  };
  const std::string long_row = "@chars\n" + std::string(81, 'x') + "\n";
  for (const Case& c : {
           Case{"@chars\nab€\n", ":2:3: error: glyph not in code page 437"},
           Case{long_row.c_str(), ":2:81: error: row longer than 80 cells"},
           Case{"@chars\nab\n@fg\n1G\n", ":4:2: error: bad colour digit 'G'"},
           Case{"@chars\nab\n@bg\n", "layer @bg has 0 rows, not 1"},
           Case{"@fg\n1\n", "no @chars layer"},
           Case{"@chars\na\nb\n", ":3: error: more than 1 rows"},
       }) {
    const Result r = Compile(c.source, 1);
    EXPECT_NE(r.status, 0) << c.source;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.source << "\n" << r.messages;
    EXPECT_TRUE(r.bytes.empty()) << c.source;
  }
}

}  // namespace
