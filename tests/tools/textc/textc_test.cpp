// The text compiler as the build runs it: lines of UTF-8 in, constant CP437 lines out, and a
// fault in the source stops the build with its place.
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

// Runs the built textc program on small sources and checks its exit status, its messages and the
// lines it generates. Compile goes through real files in a scratch directory and a shell command,
// then picks the string literals out of the generated C++. Unescape turns each one back into
// bytes, so the tests compare raw CP437.
struct Result {
  int status = 0;
  std::string messages;
  std::vector<std::string> lines;
};

// The bytes of a generated literal: printable characters and three-digit octal escapes.
std::string Unescape(const std::string& literal) {
  std::string out;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] == '\\') {
      // For \356 the three digits give 3*64 + 5*8 + 6 = 238, the byte EEh. Skipping three leaves
      // the loop's own step to pass the last digit.
      out += static_cast<char>(std::stoi(literal.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += literal[i];
    }
  }
  return out;
}

Result Compile(const std::string& source, int lines) {
  const ScratchDir dir;
  EXPECT_TRUE(dir.Made());
  const std::string in = dir.Path("in.txt");
  const std::string out = dir.Path("out.cpp");
  const std::string err = dir.Path("messages.err");
  // The unnamed stream closes at the end of this statement, so the source is on file before the
  // command reads it.
  std::ofstream(in, std::ios::binary) << source;
  const std::string command = std::string(TUVO_BINARY_DIR) + "/textc '" + in + "' '" + out + "' kTest " +
                              std::to_string(lines) + " 2>'" + err + "'";
  Result r;
  r.status = std::system(command.c_str());
  std::stringstream messages;
  messages << std::ifstream(err).rdbuf();
  r.messages = messages.str();
  std::stringstream code;
  code << std::ifstream(out).rdbuf();
  // The match ends at the first quote, so a quote within the text has to arrive as an octal
  // escape.
  static const std::regex literal("std::string_view\\(\"([^\"]*)\", ([0-9]+)\\)");
  // The regex iterators point into this string, so it must outlive the loop.
  const std::string text = code.str();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
    r.lines.push_back(Unescape((*it)[1]));
    // The generated length counts bytes after unescaping, not characters of the literal.
    EXPECT_EQ(r.lines.back().size(), std::stoul((*it)[2]));
  }
  return r;
}

using TextcTest = CleanStateTest;

TEST_F(TextcTest, CompilesGlyphsAndEscapesIntoCp437Lines) {
  const Result r = Compile("# comment\n@lines\n  MεMBεRS ·\n\n\\e[1;31mRed\\e[0m \\\\ \"?\"  \n", 3);
  ASSERT_EQ(r.status, 0) << r.messages;
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0], "  M\xEEMB\xEERS \xFA");
  EXPECT_EQ(r.lines[1], "");
  EXPECT_EQ(r.lines[2], "\x1B[1;31mRed\x1B[0m \\ \"?\"  ");  // trailing blanks kept
}

TEST_F(TextcTest, SequencesTakeNoColumnsWhenTheWidthIsChecked) {
  // 90 bytes once compiled, 7 + 79 + 4, but only 79 columns.
  const std::string wide = "\\e[1;36m" + std::string(79, 'x') + "\\e[0m\n";
  EXPECT_EQ(Compile("@lines\n" + wide, 1).status, 0);
}

TEST_F(TextcTest, FaultsStopTheBuildWithTheirPlace) {
  struct Case {
    const char* why;
    std::string source;
    int lines;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"too wide", "@lines\nok\n" + std::string(80, 'x') + "\n", 2, ":3: error: line wider than 79 columns"},
      {"too few lines", "@lines\na\nb\n", 3, "2 lines, not 3"},
      {"no marker", "a\n", 1, "no @lines marker"},
      {"unknown escape", "@lines\n\\q\n", 1, ":2: error: unknown escape"},
      {"glyph outside the code page", "@lines\n€\n", 1, ":2: error: glyph not in code page 437"},
  };
  for (const Case& c : cases) {
    const Result r = Compile(c.source, c.lines);
    EXPECT_NE(r.status, 0) << c.why;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.why << ": " << r.messages;
  }
}

}  // namespace
