// The real veldran program in a pseudo-terminal: a copy of the binary in a board directory
// (the door finds its files beside its own executable), the terminal's output drawn by
// libvterm, keys typed into the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/door_session_files.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using pty_test::ProgramRun;

// The program's terminal as libvterm draws it.
using Terminal = vterm_test::Screen;

class VeldranProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    door_ = Path("veldran");
    ra_ = dir_;
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", door_);
    MakeFile("VELDRAN.ANS", "Demo picture\r\n");
    MakeFile("VELDRAN.PMT", "-> press a key <-\r\n<- press a key ->\r\n");
    MakeFile("CONFIG.RA", door_files::ConfigRa());
    MakeFile("EXITINFO.BBS", door_files::ExitInfo());
  }

  // Runs the door with one parameter (none when empty) until it ends; step is called with
  // the terminal whenever output arrived and may type keys. Returns the exit status.
  int Run(const std::string& param, const std::function<void(const Terminal&, ProgramRun&)>& step = {}) {
    pty_test::RunOptions options;
    options.program = door_;
    if (!param.empty()) options.args = {param};
    options.env = env_;
    options.env.emplace_back("RA", ra_);
    options.timeout = std::chrono::seconds(20);
    run_ = std::make_unique<ProgramRun>(options);
    ProgramRun::Step each;
    if (step) each = [&step](ProgramRun& door) { step(door.Sysop(), door); };
    return run_->Run(each);
  }
  const Terminal& Screen() const { return run_->Sysop(); }

  void WriteCallers(const std::vector<std::string>& names) const {
    MakeFile("LASTCALL.BBS", door_files::LastCallFile(names, "Oslo"));
  }

  // Types a blank once the prompt animation shows text on row 23; the rows as they were then
  // go to at_prompt_ (at its end the terminal may scroll to make room for the shell prompt).
  std::function<void(const Terminal&, ProgramRun&)> KeyOnPrompt(const std::string& prompt, bool& typed) {
    at_prompt_.clear();
    return [this, &typed, prompt](const Terminal& screen, ProgramRun& door) {
      if (typed || screen.Row(23).find(prompt) == std::string::npos) return;
      at_prompt_ = screen.Rows();
      door.SysopTypes(" ");
      typed = true;
    };
  }
  const std::string& RowAtPrompt(int row) const {
    static const std::string none;
    return row >= 1 && row <= static_cast<int>(at_prompt_.size()) ? at_prompt_[static_cast<std::size_t>(row - 1)] : none;
  }

  std::vector<std::string> at_prompt_;

  std::string door_;
  std::string ra_;
  std::vector<std::pair<std::string, std::string>> env_;
  std::unique_ptr<ProgramRun> run_;
};

TEST_F(VeldranProgramTest, MissingFilesLeaveTheirMessageOnTheScreen) {
  fs::remove(Path("VELDRAN.PMT"));
  EXPECT_EQ(Run(""), 0);
  EXPECT_TRUE(Screen().Shows("veldran.pmt not found!"));
}

TEST_F(VeldranProgramTest, HelpAsksForTheFilesFirst) {
  EXPECT_EQ(Run("/?"), 0);
  EXPECT_TRUE(Screen().Shows("use NOLOCAL as the first parameter."));
  EXPECT_TRUE(Screen().Shows("Like This: C:\\VELDRAN\\VELDRAN.EXE NOLOCAL *M"));

  fs::remove(Path("VELDRAN.ANS"));
  EXPECT_EQ(Run("/?"), 0);
  EXPECT_TRUE(Screen().Shows("veldran.ans not found!"));
}

TEST_F(VeldranProgramTest, NoLastCallersFileEndsWithErrorlevelTwo) {
  EXPECT_EQ(Run(""), 2);
  EXPECT_TRUE(Screen().Shows("Veldran - Coded By Dorvel"));
}

TEST_F(VeldranProgramTest, AKeyEndsTheAnimationAndTheCreditsFollow) {
  WriteCallers({"Older Caller", "Newest Caller"});
  bool typed = false;
  const int status = Run("", KeyOnPrompt("press a key", typed));
  EXPECT_TRUE(typed);
  EXPECT_EQ(status, 0);
  EXPECT_NE(RowAtPrompt(11).find("Newest Caller"), std::string::npos) << RowAtPrompt(11);
  EXPECT_NE(RowAtPrompt(12).find("Older Caller"), std::string::npos) << RowAtPrompt(12);
  EXPECT_TRUE(Screen().Shows("Ansi By Tamsk"));  // the credits stay after the end
}

// The board that mkboard writes from the demo description, with the door in its own
// directory as the demo runs it.
TEST_F(VeldranProgramTest, TheDemoBoard) {
  const std::string board = Path("board");
  const std::string command = std::string("'") + TUVO_BINARY_DIR + "/tools/mkboard' '" +
                              TUVO_SOURCE_DIR + "/demo/board.txt' '" + board + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  door_ = board + "/doors/veldran/veldran";
  ra_ = board;
  fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", door_);
  fs::current_path(board);  // a multi-line board starts its doors where the drop files are
  struct Row {
    int row;
    const char* shown;
  };
  struct Case {
    const char* param;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"", {{11, "Kestrel"}, {18, "Sysop Tamsk"}, {21, "katerina V"}}},
      {"NOLOCAL", {{11, "Kestrel"}, {18, "Pixel Drifter"}, {21, "Captain Ferrous"}}},
  };
  for (const Case& c : cases) {
    bool typed = false;
    EXPECT_EQ(Run(c.param, KeyOnPrompt("press", typed)), 0) << c.param;
    EXPECT_TRUE(typed);
    for (const Row& r : c.rows)
      EXPECT_NE(RowAtPrompt(r.row).find(r.shown), std::string::npos) << c.param << ": " << RowAtPrompt(r.row);
  }
}


// Under the demo RemoteAccess board the door takes its texts from the board's ENGLISH.RAL,
// keeps UserDoes.1 beside the BBS's files while it runs, and logs to the board's RA.LOG.
TEST_F(VeldranProgramTest, TheDemoBoardsLanguageLogAndActivityFile) {
  const std::string board = Path("board");
  const std::string command = std::string("'") + TUVO_BINARY_DIR + "/tools/mkboard' '" +
                              TUVO_SOURCE_DIR + "/demo/board.txt' '" + board + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  door_ = board + "/doors/veldran/veldran";
  ra_ = board;
  fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", door_);
  fs::current_path(board);

  bool typed = false;
  std::string activity;
  const auto prompt = KeyOnPrompt("press", typed);
  EXPECT_EQ(Run("", [&](const Terminal& screen, ProgramRun& door) {
              if (!typed && screen.Row(23).find("press") != std::string::npos) activity = FileBytes("board/UserDoes.1");
              prompt(screen, door);
            }),
            0);
  EXPECT_TRUE(typed);
  EXPECT_EQ(activity, "Veldran\r\n");
  EXPECT_FALSE(FileExists("board/UserDoes.1"));
  EXPECT_FALSE(FileExists("board/RA.LOG"));  // a normal run logs nothing

  // Without the board's language file the door logs the warning in RA.LOG (what it said on
  // the screen is cleared when the session starts).
  fs::remove(Path("board/ENGLISH.RAL"));
  typed = false;
  EXPECT_EQ(Run("", KeyOnPrompt("press", typed)), 0);
  const std::string log = FileBytes("board/RA.LOG");
  EXPECT_NE(log.find(" RA01 WARNING: Unable to open any .RAL file. Some text may be suppressed!\r\n"),
            std::string::npos)
      << log;
}

// The second demo board runs under another BBS: DORNODE marks it, DORINFO names its file.
TEST_F(VeldranProgramTest, TheDorInfoDemoBoard) {
  const std::string board = Path("board");
  const std::string command = std::string("'") + TUVO_BINARY_DIR + "/tools/mkboard' '" +
                              TUVO_SOURCE_DIR + "/demo/dorinfo-board.txt' '" + board + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  door_ = board + "/doors/veldran/veldran";
  ra_ = board;  // no CONFIG.RA there
  fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", door_);
  fs::current_path(board);
  env_ = {{"DORNODE", "2"}, {"DORINFO", "DORINFO1.DEF"}};
  bool typed = false;
  const int status = Run("", KeyOnPrompt("press", typed));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(typed);
  EXPECT_NE(RowAtPrompt(11).find("Ola Nordmann"), std::string::npos) << RowAtPrompt(11);
  EXPECT_FALSE(Screen().Shows("NO BBS SYSTEM DETECTED"));
  EXPECT_FALSE(FileExists("board/UserDoes.2"));
}
}  // namespace
