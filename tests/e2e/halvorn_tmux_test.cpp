// The real halvorn in a real terminal (tmux at 80x25): the menu is moved with the arrow keys,
// an entry is opened and closed, the program is quit, and the screen is read at each step.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// One cell of a capture with colours: its glyph and its colours (SGR numbers, 39/49 default).
struct Cell {
  std::string glyph;
  int fg = 39, bg = 49;
  bool operator==(const Cell&) const = default;
};

// The cells of a capture-pane -e, row by row; the colours carry on across rows as tmux
// writes them. Default colours count as white on black, as the terminal shows them.
std::vector<std::vector<Cell>> Cells(const std::string& capture) {
  std::vector<std::vector<Cell>> rows(1);
  int fg = 37, bg = 40;
  for (std::size_t i = 0; i < capture.size();) {
    if (capture[i] == '\n') {
      rows.emplace_back();
      ++i;
    } else if (capture.compare(i, 2, "\x1B[") == 0) {
      const std::size_t end = capture.find('m', i);
      std::string params = capture.substr(i + 2, end - i - 2);
      std::size_t s = 0;
      while (s <= params.size()) {
        const std::size_t e = std::min(params.find(';', s), params.size());
        const int v = e > s ? std::atoi(params.substr(s, e - s).c_str()) : 0;
        if (v == 0) fg = 37, bg = 40;
        if (v == 39) fg = 37;
        if (v == 49) bg = 40;
        if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v;
        if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v;
        s = e + 1;
      }
      i = end + 1;
    } else {
      std::size_t n = 1;
      while (i + n < capture.size() && (static_cast<unsigned char>(capture[i + n]) & 0xC0) == 0x80) ++n;
      rows.back().push_back({capture.substr(i, n), fg, bg});
      i += n;
    }
  }
  return rows;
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

  void Resize(int columns, int rows) {
    Shell(Tmux("resize-window -t t -x " + std::to_string(columns) + " -y " + std::to_string(rows)));
  }

  // Rows 1 to 23 as drawn, colours included: the menu without its rotating lines.
  std::vector<std::string> MenuRows() {
    std::vector<std::string> rows = Lines(ScreenWithColours());
    rows.resize(23);
    return rows;
  }

  // Leaves the intro and waits for the menu with entry 1 selected.
  void ToTheMenu() {
    ASSERT_TRUE(WaitFor([&] { return Pid() > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keys("x");
    ASSERT_TRUE(WaitFor([&] { return Selected() == 1; })) << Screen();
  }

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

TEST_F(HalvornInTmux, ASmallTerminalIsToldAndKeepsWhatItShowed) {
  for (const auto& [columns, rows] : {std::pair{60, 20}, std::pair{80, 24}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    Shell(Tmux("kill-server"));
    socket_ += "_";
    const std::string binary = std::string(TUVO_BINARY_DIR) + "/halvorn";
    Shell(Tmux("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
               " 'echo a line the user had; " + binary + "; echo EXIT=$?; sleep 600'"));
    ASSERT_TRUE(WaitFor([&] { return Screen().find("EXIT=") != std::string::npos; })) << Screen();
    const std::vector<std::string> lines = Lines(Screen());
    ASSERT_GE(lines.size(), 3u) << Screen();
    EXPECT_EQ(lines[0], "a line the user had");
    EXPECT_EQ(lines[1], "halvorn needs a terminal of at least 80x25.");
    EXPECT_EQ(lines[2], "EXIT=0");
  }
}

TEST_F(HalvornInTmux, WithoutATerminalItEndsAtOnceWithTheMessage) {
  // Files of this process only: another run of the suites may use the same directory.
  const std::string files = ::testing::TempDir() + "halvorn_no_terminal_" + std::to_string(getpid());
  const std::string binary = std::string(TUVO_BINARY_DIR) + "/halvorn";
  const auto start = std::chrono::steady_clock::now();
  const std::string status =
      Shell("timeout 20 '" + binary + "' </dev/null >'" + files + ".out' 2>'" + files + ".err'; echo $?");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(status, "0\n");
  EXPECT_EQ(Shell("cat '" + files + ".err'"), "halvorn needs a terminal of at least 80x25.\n");
  EXPECT_EQ(Shell("cat '" + files + ".out'"), "");
  Shell("rm -f '" + files + ".out' '" + files + ".err'");
}

TEST_F(HalvornInTmux, ResizesDrawTheScreenAgainAndASmallWindowIsTold) {
  Start(80, 25);
  ToTheMenu();
  Keys("Down");
  ASSERT_TRUE(WaitFor([&] { return Selected() == 2; })) << Screen();
  const std::vector<std::string> menu = MenuRows();

  Resize(60, 20);
  ASSERT_TRUE(WaitFor([&] { return Screen().find("must be at least 80x25") != std::string::npos; })) << Screen();
  EXPECT_EQ(Screen().find("L0G0"), std::string::npos) << Screen();
  Keys("Down");  // the program goes on meanwhile: its own screen memory is the truth
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  Resize(80, 25);
  ASSERT_TRUE(WaitFor([&] { return Selected() == 3; })) << Screen();
  Keys("Up");
  ASSERT_TRUE(WaitFor([&] { return Selected() == 2; })) << Screen();
  EXPECT_EQ(MenuRows(), menu);  // as a fresh draw

  Resize(60, 20);
  ASSERT_TRUE(WaitFor([&] { return Screen().find("must be at least 80x25") != std::string::npos; })) << Screen();
  Resize(100, 30);  // larger: at the top left, the rest clear
  ASSERT_TRUE(WaitFor([&] { return Selected() == 2; })) << Screen();
  std::vector<std::string> wide = Lines(ScreenWithColours());
  wide.resize(23);
  EXPECT_EQ(wide, menu);
  const std::vector<std::string> text = Lines(Screen());
  for (std::size_t row = 0; row < text.size(); ++row) {
    if (row >= 25) {
      EXPECT_EQ(text[row], "") << row + 1;
    }
    EXPECT_LE(tmux_test::Columns(text[row]), 80u) << row + 1 << ": " << text[row];
  }
}

TEST_F(HalvornInTmux, CtrlCInTheMiddleOfAFadeLeavesTheScreenReadable) {
  Start(80, 25);
  ToTheMenu();
  const std::vector<std::vector<Cell>> menu = Cells(ScreenWithColours());
  Keys("Enter");  // the [ENTER] flash, then the fade to black
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  Keys("C-c");
  ASSERT_TRUE(WaitFor([&] { return Screen().find("EXIT=0") != std::string::npos; })) << Screen();
  // The menu as it was, in its own colours; the prompt below may have moved it up a line.
  const std::vector<std::vector<Cell>> after = Cells(ScreenWithColours());
  ASSERT_GE(menu.size(), 23u);
  constexpr int kAnchor = 5;  // a row of the menu's artwork
  int found = 0;
  while (found < static_cast<int>(after.size()) && after[static_cast<std::size_t>(found)] != menu[kAnchor]) ++found;
  const int shift = found - kAnchor;
  ASSERT_LT(shift + 23, static_cast<int>(after.size())) << Screen();
  for (int row = std::max(0, -shift); row < 23; ++row) {
    if (row == 8 || row == 16) continue;  // the entry no longer selected, [ENTER] in white
    EXPECT_TRUE(after[static_cast<std::size_t>(row + shift)] == menu[static_cast<std::size_t>(row)]) << row + 1;
  }
  for (int row = std::max(0, -shift); row < 23; ++row)
    for (const Cell& cell : after[static_cast<std::size_t>(row + shift)])
      if (cell.glyph != " ") {
        EXPECT_FALSE(cell.fg == 30 && cell.bg == 40) << "black on black, row " << row + 1 << ": " << cell.glyph;
      }
}

}  // namespace
