// --help and --version of every program a sysop runs: the text on standard output, status
// 0, and nothing else started (no session, no files).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class InfoOptionsTest : public TempDirTest {
 protected:
  // The program's standard output (standard error is kept apart) and exit status.
  static int Run(const std::string& program, const std::string& option, std::string& output, std::string& errors) {
    const std::string command = "'" + program + "' " + option + " </dev/null 2>errors.txt";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = ::pclose(pipe);
    std::FILE* in = std::fopen("errors.txt", "r");
    while (in != nullptr && std::fgets(buffer, sizeof buffer, in) != nullptr) errors += buffer;
    if (in != nullptr) std::fclose(in);
    std::remove("errors.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(InfoOptionsTest, EachProgramAnswersHelpAndVersionAndStartsNothing) {
  struct Case {
    std::string program;
    std::string name;
    std::vector<std::string> help_names;  // what its help must mention
  };
  const std::string bin = TUVO_BINARY_DIR;
  const Case cases[] = {
      {bin + "/veldran", "veldran",
       {"NOLOCAL", "RA ", "DORNODE", "DORINFO", "TUVO_FOSSIL", "stdio", "fd:N", "connect:HOST:PORT",
        "listen:HOST:PORT", "/dev/ttyS0", "+telnet", "TUVO_CONSOLE", "socket:PATH", "TUVO_DRIVE_x",
        "standard error"}},
      {bin + "/halvorn", "halvorn", {"Usage: halvorn"}},
      {bin + "/tools/mkboard", "mkboard", {"Usage: mkboard DESCRIPTION BOARD-DIR"}},
      {bin + "/tools/tuvo-console", "tuvo-console", {"Usage: tuvo-console", "Ctrl-]"}},
      {bin + "/tools/tuvo-lastcall", "tuvo-lastcall", {"Usage: tuvo-lastcall logon|logoff", "--keep N"}},
  };
  ::setenv("TUVO_CONSOLE", "none", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string help, version, errors;
    EXPECT_EQ(Run(c.program, "--help", help, errors), 0);
    for (const std::string& name : c.help_names) EXPECT_NE(help.find(name), std::string::npos) << name << "\n" << help;
    EXPECT_EQ(Run(c.program, "--version", version, errors), 0);
    EXPECT_EQ(version.rfind(c.name + " ", 0), 0u) << version;
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(fs::is_empty(dir_));  // no log, no activity file, no board
  }
  ::unsetenv("TUVO_CONSOLE");
}

}  // namespace
