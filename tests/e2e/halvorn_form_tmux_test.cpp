// The real halvorn in a real terminal (tmux at 80x25): the application form is filled with
// twelve answers and saved as an .app file; a file that cannot be created is told on the
// form and the program goes on to the menu and ends normally.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_session.h"

namespace {

using tmux_test::Lines;
using tmux_test::Shell;

// Twelve answers; the handle's dot and space become "!" in the file name.
const std::vector<std::string> kAnswers = {"Kai Lorenz", "Dr. Frost", "19",        "555-0101", "555-0102", "kai@x.org",
                                           "none",       "Frost BBS", "ANSI art", "4",        "no",       "hi there"};

class HalvornFormInTmux : public tmux_test::TmuxTest {
 protected:
  void SetUp() override {
    TmuxTest::SetUp();
    if (IsSkipped()) return;
    wait_timeout_ = std::chrono::seconds(30);
    UseServer("halvorn_form_test");
    std::string tmpl = (std::filesystem::temp_directory_path() / "halvorn_form_e2e.XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    if (socket_.empty()) return;
    TmuxTest::TearDown();
    ::chmod(dir_.c_str(), 0700);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // halvorn in the temporary directory; its exit code is printed after it.
  void Start() {
    const std::string binary = std::string(TUVO_BINARY_DIR) + "/halvorn";
    const std::string command = "env -u COLORTERM '" + binary + "'; echo EXIT=$?; sleep 600";
    Shell(Tmux("new-session -d -s t -x 80 -y 25 -c '" + dir_ + "' \"" + command + "\""));
  }

  std::string Row(int y) {
    const std::vector<std::string> lines = Lines(Screen());
    return lines.size() >= static_cast<std::size_t>(y) ? lines[static_cast<std::size_t>(y - 1)] : std::string();
  }

  bool WaitForText(const std::string& text) {
    return WaitFor([&] { return Screen().find(text) != std::string::npos; });
  }

  // From the menu (entry 1 selected) to the form: Up twice selects entry 6.
  void OpenForm() {
    ASSERT_TRUE(WaitForText(".:.....L0G0......:.")) << Screen();
    Keys("Up");
    Keys("Up");
    Keys("Enter");
    ASSERT_TRUE(WaitForText("Just write here your full name...")) << Screen();
  }

  void Answer(const std::vector<std::string>& answers) {
    for (const std::string& a : answers) {
      Type(a);
      Keys("Enter");
    }
  }

  std::string dir_;
};

TEST_F(HalvornFormInTmux, TwelveAnswersAreSavedAsAnAppFile) {
  Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Keys("x");  // leaves the intro
  OpenForm();
  Answer(kAnswers);
  ASSERT_TRUE(WaitForText("... Slam anything...")) << Screen();
  const std::vector<std::string> form = Lines(Screen());
  ASSERT_GE(form.size(), 23u);
  EXPECT_NE(form[2].find("ÆPPLiCÆTi0N F0RM"), std::string::npos);
  EXPECT_NE(form[7].find("[Handle Dr. Frost"), std::string::npos) << form[7];
  EXPECT_NE(form[17].find("[Comment hi there"), std::string::npos) << form[17];
  EXPECT_NE(form[20].find("Send Dr!!Fros.app to one of our HQs or attach it in an e-mail to"), std::string::npos)
      << form[20];
  EXPECT_NE(form[21].find("@"), std::string::npos) << form[21];

  std::ifstream in(dir_ + "/Dr!!Fros.app", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 862u);
  EXPECT_EQ(bytes.substr(0, 11), "\x0A" "Kai Lorenz");
  EXPECT_EQ(bytes.substr(71, 10), "\x09" "Dr. Frost");
  EXPECT_EQ(bytes.substr(781, 9), "\x08" "hi there");
}

TEST_F(HalvornFormInTmux, AFileThatCannotBeCreatedCanBeTriedAgain) {
  // An accented handle, whose file cannot be written at first. Permissions mean nothing to
  // root, so as root a directory takes the file's name instead of the directory being made
  // read-only.
  const std::string on_disk = dir_ + "/Ærik!ε.app";
  const bool root = ::geteuid() == 0;
  SCOPED_TRACE(root ? "as root: a directory of the file's name" : "a read-only directory");
  if (root)
    std::filesystem::create_directory(on_disk);
  else
    ::chmod(dir_.c_str(), 0555);
  Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Keys("x");  // leaves the intro
  OpenForm();
  std::vector<std::string> second = kAnswers;
  second[1] = "Ærik ε";
  Answer(second);
  ASSERT_TRUE(WaitForText("Could not create Ærik!ε.app! [ENTER] try again  [ESC] menu")) << Screen();
  EXPECT_FALSE(std::filesystem::is_regular_file(on_disk));
  EXPECT_EQ(Screen().find("EXIT="), std::string::npos);  // still running
  if (root)
    std::filesystem::remove(on_disk);
  else
    ::chmod(dir_.c_str(), 0700);
  Keys("Enter");  // tries again: the answers were kept
  ASSERT_TRUE(WaitForText("Send Ærik!ε.app to one of our HQs")) << Screen();
  std::ifstream second_file(on_disk, std::ios::binary);
  const std::string second_bytes((std::istreambuf_iterator<char>(second_file)), {});
  ASSERT_EQ(second_bytes.size(), 862u);
  EXPECT_EQ(second_bytes.substr(71, 7), "\x06" "\x92rik \xEE");

  Keys("x");  // back to the menu, and quit
  ASSERT_TRUE(WaitForText(".:.....QUiT......:.")) << Screen();
  Keys("Up");
  Keys("Enter");
  ASSERT_TRUE(WaitForText("EXIT=")) << Screen();
  EXPECT_NE(Screen().find("EXIT=0"), std::string::npos) << Screen();
  EXPECT_EQ(Row(1).substr(0, 33), "Coded By Dorvel... Docs By Ferrow");
}

}  // namespace
