// The real halvorn in a real terminal (tmux at 80x25): the menu is moved with the arrow keys,
// an entry is opened and closed, the program is quit, and the screen is read at each step.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_session.h"

namespace {

using tmux_test::Lines;
using tmux_test::Shell;

const std::vector<std::string> kEntries = {
    ".:.....L0G0......:.", "DÆ' 1996 Zuv STAFF",  ".:0UR KεWL B0ARDS:.", ".:.0UR.RεLεÆSεS..:.",
    ".:.....iNF0......:.", ".:...ÆPPLY.Zuv...:.", ".:.....QUiT......:.",
};

// The background colour (SGR 40-47) in force where text starts on a line with escapes.
int BackgroundAt(const std::string& line, std::size_t pos) {
  static const std::regex sgr("\x1B\\[([0-9;]*)m");
  int background = 40;
  for (auto it = std::sregex_iterator(line.begin(), line.begin() + static_cast<long>(pos), sgr);
       it != std::sregex_iterator(); ++it) {
    std::string params = (*it)[1];
    std::size_t s = 0;
    while (s <= params.size()) {
      const std::size_t e = params.find(';', s);
      const std::string p = params.substr(s, e == std::string::npos ? std::string::npos : e - s);
      const int v = p.empty() ? 0 : std::atoi(p.c_str());
      if (v == 0 || v == 49) background = 40;
      if (v >= 40 && v <= 47) background = v;
      if (e == std::string::npos) break;
      s = e + 1;
    }
  }
  return background;
}

class HalvornInTmux : public tmux_test::TmuxTest {
 protected:
  void SetUp() override {
    TmuxTest::SetUp();
    if (IsSkipped()) return;
    UseServer("halvorn_test");
    pid_file_ = ::testing::TempDir() + socket_ + ".pid";
    std::remove(pid_file_.c_str());
  }
  void TearDown() override {
    TmuxTest::TearDown();
    std::remove(pid_file_.c_str());
  }

  // Starts halvorn in a detached session of the given size.
  void Start(int columns, int rows) {
    const std::string binary = std::string(TUVO_BINARY_DIR) + "/halvorn";
    StartWithPid(columns, rows, pid_file_, "env -u COLORTERM '" + binary + "'");
  }

  // The entry the menu shows selected (0: no menu on the screen).
  int Selected() {
    const std::vector<std::string> lines = Lines(ScreenWithColours());
    int selected = 0;
    for (int k = 1; k <= 7; ++k) {
      if (lines.size() < static_cast<std::size_t>(8 + k)) return 0;
      const std::string& line = lines[static_cast<std::size_t>(7 + k)];
      const std::size_t pos = line.find(kEntries[static_cast<std::size_t>(k - 1)]);
      if (pos == std::string::npos) return 0;
      if (BackgroundAt(line, pos) == 47) selected = k;
    }
    return selected;
  }

  bool ScreenBlank() {
    for (const std::string& line : Lines(Screen()))
      if (line.find_first_not_of(' ') != std::string::npos) return false;
    return true;
  }

  int Pid() { return tmux_test::PidIn(pid_file_); }

  std::string pid_file_;
};

TEST_F(HalvornInTmux, MenuMovesOpensClosesAndQuitsWithTheCredits) {
  Start(80, 25);
  ASSERT_TRUE(WaitFor([&] { return Pid() > 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Keys("x");  // leaves the intro
  ASSERT_TRUE(WaitFor([&] { return Selected() == 1; })) << Screen();
  const std::vector<std::string> menu = Lines(Screen());
  ASSERT_GE(menu.size(), 25u);
  EXPECT_NE(menu[7].find("«──────────────────-»"), std::string::npos);
  EXPECT_NE(menu[16].find("[▼] [▲] [ENTER]"), std::string::npos);

  struct Step {
    const char* key;
    int selected;
  };
  for (const Step& s : {Step{"Down", 2}, Step{"Down", 3}, Step{"Up", 2}, Step{"Up", 1}, Step{"Up", 7},
                        Step{"Down", 1}, Step{"P", 2}}) {
    Keys(s.key);
    EXPECT_TRUE(WaitFor([&] { return Selected() == s.selected; })) << s.key << "\n" << Screen();
  }

  Keys("Enter");  // entry 2: the member list after the fade
  ASSERT_TRUE(WaitFor([&] { return Screen().find("Zuv MεMBεRS") != std::string::npos; })) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return Selected() == 1; })) << Screen();  // back, entry 1 again

  Keys("Up");
  ASSERT_TRUE(WaitFor([&] { return Selected() == 7; })) << Screen();
  Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return Screen().find("EXIT=") != std::string::npos; })) << Screen();
  const std::vector<std::string> end = Lines(Screen());
  ASSERT_FALSE(end.empty());
  EXPECT_EQ(end[0].substr(0, 33), "Coded By Dorvel... Docs By Ferrow");
  EXPECT_NE(Screen().find("EXIT=0"), std::string::npos);
}

TEST_F(HalvornInTmux, ASmallTerminalIsToldAndEndsWithZero) {
  Start(60, 20);
  ASSERT_TRUE(WaitFor([&] { return Screen().find("EXIT=") != std::string::npos; })) << Screen();
  EXPECT_NE(Screen().find("halvorn needs a terminal of at least 80x25."), std::string::npos);
  EXPECT_NE(Screen().find("EXIT=0"), std::string::npos);
}

TEST_F(HalvornInTmux, SignalsEndItWithZero) {
  struct Case {
    const char* name;
    std::function<void()> stop;
  };
  const std::vector<Case> cases = {
      {"SIGTERM", [this] { kill(Pid(), SIGTERM); }},
      {"Ctrl-C", [this] { Keys("C-c"); }},
  };
  const std::string first_socket = socket_;
  for (const Case& c : cases) {
    // A server of its own for each case: a new session right after kill-server can meet the
    // old server still shutting down.
    Shell(Tmux("kill-server"));
    socket_ = first_socket + "_" + std::to_string(&c - cases.data());
    std::remove(pid_file_.c_str());
    Start(80, 25);
    ASSERT_TRUE(WaitFor([&] { return Pid() > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keys("x");
    ASSERT_TRUE(WaitFor([&] { return Selected() == 1; })) << c.name << "\n" << Screen();
    c.stop();
    ASSERT_TRUE(WaitFor([&] { return Screen().find("EXIT=") != std::string::npos; })) << c.name;
    EXPECT_NE(Screen().find("EXIT=0"), std::string::npos) << c.name << "\n" << Screen();
  }
}

}  // namespace
