#include "doorkit/console/metacommands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "doorkit/session/session.h"
#include "testing/clean_state_test.h"

namespace {

// The environment variables *C reads, put back as they were.
class MetacommandTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    ResetDoorSession();
    for (const char* name : {"COMSPEC", "SHELL"}) {
      const char* value = ::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("COMSPEC", "C:\\COMMAND.COM", 1);
    DoorSession& s = Session();
    s.ExitInfoRecord.SetUserName("Anna Berg");
    s.ExitInfoRecord.SetBaudRate(2400);
    s.ExitInfoRecord.SetTimeLeft(42);
    s.ExitInfoRecord.SetUserRecordNo(-3);
    s.ComPort = 2;
    s.LineNumber = 7;
    s.AnsiOn = true;
  }
  void TearDown() override {
    int i = 0;
    for (const char* name : {"COMSPEC", "SHELL"}) {
      const auto& value = saved_[static_cast<std::size_t>(i++)];
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    ResetDoorSession();
    CleanStateTest::TearDown();
  }
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(MetacommandTest, EachLetterInEitherCaseGivesItsSessionData) {
  struct Case {
    const char* command_line;
    const char* expanded;
  } cases[] = {
      {"X *B *b", "X 2400 2400"},
      {"*C /C *T", "C:\\COMMAND.COM /C 42"},
      {"CHAT.EXE *f *L", "CHAT.EXE Anna Berg"},
      {"*G*g", "11"},
      {"A*MB*m", "AB"},
      {"*N *n", "7 7"},
      {"*P *p", "2 2"},
      {"*R *r", "-3 -3"},
      {"*T", "42"},
      {"*X ** *", "*X ** *"},   // other letters, a doubled star and a final star stay
      {"go*", "go*"},
      {"***T", "**42"},         // the star before *T is no metacommand
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandMetacommands(c.command_line), c.expanded) << c.command_line;
}

TEST_F(MetacommandTest, InsertedTextIsNotScannedAgain) {
  Session().ExitInfoRecord.SetUserName("*T*C");
  EXPECT_EQ(ExpandMetacommands("*F *L"), "*T*C *T*C");
}

TEST_F(MetacommandTest, AOneWordNameIsBothFirstAndLastName) {
  Session().ExitInfoRecord.SetUserName("Zed");
  EXPECT_EQ(ExpandMetacommands("*F|*L"), "Zed|Zed");
}

TEST_F(MetacommandTest, AReplacementIsCutToFortyCharacters) {
  const std::string long_path = "/" + std::string(60, 'd') + "/sh";
  ::setenv("COMSPEC", long_path.c_str(), 1);
  EXPECT_EQ(ExpandMetacommands("*C -i"), long_path.substr(0, 40) + " -i");
}

TEST_F(MetacommandTest, ALocalSessionAndAPlainTerminalShowAsZero) {
  Session().ExitInfoRecord.SetBaudRate(0);
  Session().AnsiOn = false;
  EXPECT_EQ(ExpandMetacommands("*B *G"), "0 0");
}

TEST_F(MetacommandTest, TheCommandInterpreterFallsBackToShellThenBinSh) {
  ::unsetenv("COMSPEC");
  ::setenv("SHELL", "/bin/bash", 1);
  EXPECT_EQ(ExpandMetacommands("*C"), "/bin/bash");
  ::unsetenv("SHELL");
  EXPECT_EQ(ExpandMetacommands("*C"), "/bin/sh");
}

TEST_F(MetacommandTest, AVeryLongCommandLineIsHeldInOneText) {
  const std::string long_line(1000, 'a');
  EXPECT_EQ(ExpandMetacommands(long_line + "*T").size(), 255u);
}

using CommandLineSplitTest = CleanStateTest;

TEST_F(CommandLineSplitTest, TheProgramEndsAtTheFirstSpace) {
  struct Case {
    const char* command_line;
    const char* program;
    const char* parameters;
  } cases[] = {
      {"CHAT.EXE Anna Berg", "CHAT.EXE", "Anna Berg"},
      {"CHAT.EXE", "CHAT.EXE", ""},
      {"CHAT.EXE  two", "CHAT.EXE", " two"},
      {" lead", "", "lead"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const CommandLineParts parts = SplitCommandLine(c.command_line);
    EXPECT_EQ(parts.program, c.program) << c.command_line;
    EXPECT_EQ(parts.parameters, c.parameters) << c.command_line;
  }
}

}  // namespace
