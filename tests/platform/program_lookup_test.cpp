/*
 * Checks how a parameter string is cut into arguments and how a program name becomes a host path
 * or a reason for failure. The lookup fixture builds a small tree in a temporary directory and
 * points PATH into it, so the base set-up must run first and the base tear-down last. A failing
 * table row prints the input it was given.
 */
#include "platform/program_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "testing/clean_state_test.h"

namespace {

using SplitParametersTest = CleanStateTest;

// Quotes, semicolons, bars and $( ) stay ordinary characters, so 'quoted words' becomes two
// arguments that each keep one quote mark.
TEST_F(SplitParametersTest, BlanksSeparateAndNothingElseIsSpecial) {
  struct Case {
    const char* parameters;
    std::vector<std::string> arguments;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"/C 42", {"/C", "42"}},
      {"  a\t\tb  ", {"a", "b"}},
      {"Bob; touch x", {"Bob;", "touch", "x"}},
      {"'quoted words' \"$(id)\" a|b -rf", {"'quoted", "words'", "\"$(id)\"", "a|b", "-rf"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitParameters(c.parameters), c.arguments) << c.parameters;
}

class FindProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const char* path = std::getenv("PATH");
    // An unset PATH must stay distinct from an empty one, so that TearDown can unset it again.
    saved_path_ = path ? std::optional<std::string>(path) : std::nullopt;
    MakeDir("bin");
    MakeProgram("bin/onpath");
    MakeDir("Tools");
    MakeProgram("Tools/CHAT.SH");
    MakeProgram("here");
    MakeFile("plain.txt", "text");
    // The PATH set next names a directory not made here, an empty element and then bin; onpath is
    // found only past the first two.
    MakeDir("adir");
    ::setenv("PATH", (Path("nothing") + "::" + Path("bin")).c_str(), 1);
  }
  void TearDown() override {
    if (saved_path_) {
      ::setenv("PATH", saved_path_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
    TempDirTest::TearDown();
  }
  void MakeProgram(const std::string& relative) const {
    MakeFile(relative, "#!/bin/sh\n");
    ::chmod(Path(relative).c_str(), 0755);
  }
  std::optional<std::string> saved_path_;
};

TEST_F(FindProgramTest, FindsByDosPathInTheCurrentDirectoryAndOnPath) {
  struct Case {
    const char* program;
    std::string host_path;
  } cases[] = {
      {"tools\\chat.sh", Path("Tools/CHAT.SH")},  // the DOS path layer: separators, case
      {"Tools/CHAT.SH", Path("Tools/CHAT.SH")},
      {"HERE", Path("here")},                     // a bare name here first
      {"onpath", Path("bin/onpath")},             // then on PATH
  };
  for (const auto& c : cases) {
    const ProgramLookup found = FindProgram(c.program);
    EXPECT_EQ(found.host_path, c.host_path) << c.program;
    EXPECT_EQ(found.failure, "") << c.program;
  }
}

TEST_F(FindProgramTest, SaysWhyNothingRunnableWasFound) {
  struct Case {
    const char* program;
    const char* failure;
  } cases[] = {
      {"", "no program named"},
      {"nosuch", "not found"},
      {"tools\\nosuch", "not found"},
      {"adir", "is a directory"},
      {"./adir", "is a directory"},
      {"/dev/null", "not a regular file"},
      {"plain.txt", "not executable"},
  };
  for (const auto& c : cases) {
    const ProgramLookup found = FindProgram(c.program);
    // A failed lookup leaves the path empty, just as a successful one leaves the failure empty.
    EXPECT_EQ(found.host_path, "") << c.program;
    EXPECT_EQ(found.failure, c.failure) << c.program;
  }
}

}  // namespace
