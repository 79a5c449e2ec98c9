// A program in a real terminal: a detached tmux session "t" on a server of the test's own,
// driven by keys and read by capturing its pane.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/clean_state_test.h"

namespace tmux_test {

// What a shell command prints on its standard output.
inline std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The columns a line of UTF-8 text takes (one a character).
inline std::size_t Columns(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The pid a started program wrote into its file (0 while it has not).
inline int PidIn(const std::string& pid_file) {
  int pid = 0;
  std::ifstream(pid_file) >> pid;
  return pid;
}

class TmuxTest : public CleanStateTest {
 protected:
  // Skips without tmux; a derived SetUp then returns when IsSkipped().
  void SetUp() override {
    CleanStateTest::SetUp();
    if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  }
  void TearDown() override {
    if (!socket_.empty()) Shell(Tmux("kill-server"));
    CleanStateTest::TearDown();
  }

  // Names the server after the test program, so parallel runs do not meet.
  void UseServer(const std::string& name) { socket_ = name + "_" + std::to_string(getpid()); }

  std::string Tmux(const std::string& args) const {
    return "tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null";
  }

  // Starts program (a command line for sh) in a session of the given size. The inner shell
  // writes its own pid (\$\$ escapes the outer shell), then becomes the program; its exit
  // code is printed after it.
  void StartWithPid(int columns, int rows, const std::string& pid_file, const std::string& program) {
    const std::string inner = "echo \\$\\$ > '" + pid_file + "'; exec " + program;
    const std::string command = "sh -c \"" + inner + "\"; echo EXIT=$?; sleep 600";
    Shell(Tmux("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " '" +
               command + "'"));
  }

  void Keys(const std::string& keys) { Shell(Tmux("send-keys -t t " + keys)); }
  void Type(const std::string& text) { Shell(Tmux("send-keys -t t -l '" + text + "'")); }
  std::string Screen() { return Shell(Tmux("capture-pane -p -t t")); }
  std::string ScreenWithColours() { return Shell(Tmux("capture-pane -p -e -t t")); }

  bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + wait_timeout_;
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      std::this_thread::sleep_for(wait_step_);
    }
    return false;
  }

  std::string socket_;
  std::chrono::milliseconds wait_timeout_ = std::chrono::seconds(20);
  std::chrono::milliseconds wait_step_{50};
};

}  // namespace tmux_test
