// Acceptance: the real veldran on boards that mkboard writes from the demo descriptions, the
// sysop's screen a pseudo-terminal and the caller (when there is one) on a socket, both
// screens drawn by libvterm. The caller's terminal is a CP437 one: bytes from 80h on are its
// glyphs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/door_session_files.h"
#include "support/program_run.h"
#include "support/telnet_caller.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using pty_test::ProgramRun;
using vterm_test::Screen;

// Fixture for runs of the built door on a board of its own. WriteBoard or RaBoard comes first,
// since it sets board_ and door_; RunDoor then fills run_, and the screen getters read from that.
// What has to be looked at while the door is still running is copied into the members below by the
// step that KeyAtPrompt makes.
class AcceptanceTest : public TempDirTest {
 protected:
  // A board from a demo description, with some of its lines replaced or added.
  void WriteBoard(const std::string& description, const std::vector<std::pair<std::string, std::string>>& replace,
                  const std::vector<std::string>& add = {}) {
    const fs::path demo = fs::path(TUVO_SOURCE_DIR) / "demo";
    // The description is rewritten in a copy, so the demo in the source tree stays as it is.
    // copy_file throws when its target exists: a test that writes a second board must first remove
    // both desc and board.
    fs::create_directory(Path("desc"));
    for (const auto& entry : fs::directory_iterator(demo))
      fs::copy_file(entry.path(), Path("desc") + "/" + entry.path().filename().string());
    std::ifstream in(demo / description);
    std::string text, line;
    while (std::getline(in, line)) {
      // Only a whole line that is equal to the first string is replaced, blanks included. A pair
      // that matches no line goes unnoticed, so a changed demo description would leave its old
      // value in force here.
      for (const auto& [from, to] : replace)
        if (line == from) line = to;
      text += line + "\n";
    }
    for (const std::string& a : add) text += a + "\n";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // mkboard reads the file.
    std::ofstream(Path("desc/" + description)) << text;
    board_ = Path("board");
    // The single quotes keep a path with blanks in it one argument for the shell that std::system
    // starts.
    const std::string command = std::string("'") + TUVO_BINARY_DIR + "/tools/mkboard' '" + Path("desc/" + description) +
                                "' '" + board_ + "'";
    // A fatal assertion needs a function that returns void and leaves only that function: the
    // calling test runs on after a failure here.
    ASSERT_EQ(std::system(command.c_str()), 0);
    door_ = board_ + "/doors/veldran/veldran";
    // The door is run from its place on the board, next to the VELDRAN.ANS and VELDRAN.PMT that
    // some tests replace or remove.
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", door_);
  }
  // The demo RemoteAccess board with the caller on line at this speed and these attributes.
  void RaBoard(unsigned speed, unsigned user_attr, unsigned user_attr2 = 0) {
    // The first two values replace lines of the demo, the third is added at the end.
    // RaBoard(38400, 0x08) turns "exitinfo BaudRate = 0" into "exitinfo BaudRate = 38400" and
    // writes the attribute in decimal, as "exitinfo UserAttr = 8". In the tests below speed 0 is a
    // local session, 0x08 in UserAttr an ANSI caller and 0x02 in UserAttr2 an AVATAR one.
    WriteBoard("board.txt",
               {{"exitinfo BaudRate = 0", "exitinfo BaudRate = " + std::to_string(speed)},
                {"exitinfo UserAttr = 0x08", "exitinfo UserAttr = " + std::to_string(user_attr)}},
               {"exitinfo UserAttr2 = " + std::to_string(user_attr2)});
  }

  // Runs the door in the board directory; env adds variables. step runs whenever output
  // arrived.
  const ProgramRun& RunDoor(const std::vector<std::string>& params,
                            const std::vector<std::pair<std::string, std::string>>& env,
                            const ProgramRun::Step& step = {}, bool with_caller = true) {
    // run_ is set only when RunProgram returns, so a step must use the ProgramRun it is handed,
    // not CallerScreen() or SysopScreen(). The next RunDoor destroys the run that an earlier
    // returned reference points to.
    run_ = pty_test::RunProgram(DoorOptions(params, env, with_caller), step);
    return *run_;
  }
  pty_test::RunOptions DoorOptions(const std::vector<std::string>& params,
                                   const std::vector<std::pair<std::string, std::string>>& env,
                                   bool with_caller) const {
    pty_test::RunOptions options;
    options.program = door_;
    options.args = params;
    options.dir = board_;
    options.env = env;
    options.env.emplace_back("RA", board_);
    options.caller = with_caller ? pty_test::CallerLine::kFd : pty_test::CallerLine::kNone;
    // The two terminals decode bytes differently, but both give rows of text, so a test can
    // compare the caller's row with the sysop's directly.
    options.caller_input = vterm_test::Input::kCp437;
    options.sysop_input = vterm_test::Input::kUtf8;
    return options;
  }
  const Screen& CallerScreen() const { return run_->Caller(); }
  const Screen& SysopScreen() const { return run_->Sysop(); }

  // Presses a key on the caller's side (or the sysop's) once the animation plays, keeping
  // both screens as they were then.
  ProgramRun::Step KeyAtPrompt(bool from_caller = true) {
    return [this, from_caller](ProgramRun& door) {
      // The prompt is still on the screen when later output arrives; without this check the key
      // would be sent again and the kept rows overwritten.
      if (at_prompt_) return;
      const Screen& watched = from_caller ? door.Caller() : door.Sysop();
      if (watched.Row(23).find("press") == std::string::npos) return;
      // The two terminals are fed separately, so the caller's prompt may show before the sysop's
      // does. Waiting for both keeps sysop_rows_ from being a half-drawn screen.
      if (from_caller && door.Sysop().Row(23).find("press") == std::string::npos) return;
      caller_rows_ = door.Caller().Rows();
      sysop_rows_ = door.Sysop().Rows();
      // Read before the key is sent: the door removes this file on its way out, and afterwards its
      // contents could not be checked.
      activity_during_ = Read(board_ + "/UserDoes.1");
      at_prompt_ = true;
      if (from_caller)
        door.CallerTypes(" ");
      else
        door.SysopTypes(" ");
    };
  }

  // A file that cannot be opened gives an empty string, not an error. Binary mode keeps the CR LF
  // pairs that the tests compare.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::string Board(const std::string& name) const { return board_ + "/" + name; }
  // The log's lines.
  std::vector<std::string> LogTexts(const std::string& log) const { return door_files::LogLines(Read(Board(log))); }
  // Compares only the tail, so whatever the log puts before the text does not matter. The size
  // check comes first because the unsigned subtraction would wrap round for a shorter line.
  static bool HasLineEndingWith(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
      if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) return true;
    return false;
  }
  static bool Contains(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

  std::string board_;
  std::string door_;
  std::unique_ptr<ProgramRun> run_;
  // Set by KeyAtPrompt's step; tests assert it before they index the kept rows, which are empty if
  // the prompt never came. A test with several runs must reset it before each.
  bool at_prompt_ = false;
  // Indexed from 0, while Screen::Row counts from 1: caller_rows_[10] is the row that Row(11)
  // gives.
  std::vector<std::string> caller_rows_;
  std::vector<std::string> sysop_rows_;
  std::string activity_during_;
};

const std::string kTitle = "Veldran - Coded By Dorvel";
const std::string kCredit = "Ansi By Tamsk";

TEST_F(AcceptanceTest, AnAnsiCallerSeesWhatTheSysopSees) {
  RaBoard(38400, 0x08);
  // Taken before the run, to show afterwards that the door changed the record; what it changed is
  // not checked here.
  const std::string record = Read(Board("EXITINFO.BBS"));
  const ProgramRun& run = RunDoor({}, {}, KeyAtPrompt());
  ASSERT_TRUE(at_prompt_);
  EXPECT_EQ(run.Status(), 0);
  // ANSI colours and cursor moves; no AVATAR command.
  EXPECT_TRUE(Contains(run.Received(), "\x1B[")) ;
  EXPECT_FALSE(Contains(run.Received(), "\x16\x01"));
  EXPECT_NE(caller_rows_[10].find("Kestrel"), std::string::npos) << caller_rows_[10];
  EXPECT_NE(caller_rows_[5].find(kTitle), std::string::npos) << caller_rows_[5];
  // Both screens alike but for the animation row, which moves on between the two looks,
  // and the sysop's status area on rows 24 and 25.
  for (int row = 1; row <= 22; ++row)
    EXPECT_EQ(caller_rows_[static_cast<std::size_t>(row - 1)], sysop_rows_[static_cast<std::size_t>(row - 1)]) << "row " << row;
  EXPECT_EQ(caller_rows_[24].find("Security:"), std::string::npos) << caller_rows_[24];
  // The picture fits 23 lines: right of the prompt both screens show its row 23, and the
  // caller's row 24 holds nothing that the sysop's status area would hide.
  ASSERT_GE(caller_rows_[22].size(), 56u);
  // Index 55 is column 56, right of the moving prompt. The size check above ensures that there is
  // at least one character to compare on the caller's side.
  EXPECT_EQ(caller_rows_[22].substr(55), sysop_rows_[22].substr(55));
  EXPECT_NE(caller_rows_[22].find("last callers"), std::string::npos) << caller_rows_[22];
  EXPECT_EQ(caller_rows_[23].find_first_not_of(' '), std::string::npos) << caller_rows_[23];
  // rfind with position 0 can match only at the start of the row, so this is a prefix test.
  EXPECT_EQ(sysop_rows_[23].rfind("Sysop Tamsk from", 0), 0u) << sysop_rows_[23];
  EXPECT_EQ(sysop_rows_[24].rfind("Security: 255", 0), 0u) << sysop_rows_[24];
  EXPECT_TRUE(CallerScreen().Shows(kCredit));
  EXPECT_TRUE(SysopScreen().Shows(kCredit));
  // Afterwards: the record written back, the activity file gone, nothing logged.
  EXPECT_EQ(activity_during_, "Veldran\r\n");
  EXPECT_FALSE(fs::exists(Board("UserDoes.1")));
  EXPECT_NE(Read(Board("EXITINFO.BBS")), record);
  // Holds both for an empty log and for none at all, as Read gives an empty string either way.
  EXPECT_TRUE(LogTexts("RA.LOG").empty()) << Read(Board("RA.LOG"));
}

TEST_F(AcceptanceTest, AnAvatarCallerGetsAvatarCommands) {
  RaBoard(38400, 0x00, 0x02);
  const ProgramRun& run = RunDoor({}, {}, KeyAtPrompt());
  ASSERT_TRUE(at_prompt_);
  EXPECT_EQ(run.Status(), 0);
  // The kit's own colours and cursor moves as AVATAR ^V commands: ^V^A colour, ^V^H place.
  EXPECT_TRUE(Contains(run.Received(), "\x16\x01"));
  EXPECT_TRUE(Contains(run.Received(), "\x16\x08"));
}

TEST_F(AcceptanceTest, APlainCallerGetsNoTerminalCommands) {
  RaBoard(38400, 0x00);
  // The door's own files go out as they are: plain ones here.
  std::ofstream(Board("doors/veldran/VELDRAN.ANS"), std::ios::binary) << "Plain picture\r\n";
  // The text must contain "press" in lower case, or KeyAtPrompt's step would never recognise the
  // prompt.
  std::ofstream(Board("doors/veldran/VELDRAN.PMT"), std::ios::binary) << "press a key\r\n";
  const ProgramRun& run = RunDoor({}, {}, KeyAtPrompt());
  ASSERT_TRUE(at_prompt_);
  EXPECT_EQ(run.Status(), 0);
  EXPECT_TRUE(Contains(run.Received(), "Plain picture\r\n"));
  EXPECT_TRUE(Contains(run.Received(), "Kestrel"));
  const std::size_t esc = run.Received().find('\x1B');
  EXPECT_EQ(esc, std::string::npos) << "an escape sequence reached a plain caller: "
                                    << run.Received().substr(esc == std::string::npos ? 0 : esc, 20);
  // AVATAR commands start with ^V, so the absence of that one byte rules out all of them, not just
  // the colour and cursor ones.
  EXPECT_FALSE(Contains(run.Received(), "\x16"));
}

TEST_F(AcceptanceTest, ALocalSessionInATerminal) {
  RaBoard(0, 0x08);
  const std::string record = Read(Board("EXITINFO.BBS"));
  // No caller is attached, so the sysop's screen is the one watched and the key comes from the
  // sysop's side.
  const ProgramRun& run = RunDoor({}, {}, KeyAtPrompt(false), false);
  ASSERT_TRUE(at_prompt_);
  EXPECT_EQ(run.Status(), 0);
  EXPECT_NE(sysop_rows_[5].find(kTitle), std::string::npos) << sysop_rows_[5];
  EXPECT_NE(sysop_rows_[10].find("Kestrel"), std::string::npos);
  EXPECT_NE(sysop_rows_[17].find("Sysop Tamsk"), std::string::npos) << sysop_rows_[17];
  EXPECT_NE(sysop_rows_[17].find("Local"), std::string::npos) << sysop_rows_[17];
  EXPECT_TRUE(SysopScreen().Shows(kCredit));
  EXPECT_EQ(activity_during_, "Veldran\r\n");
  EXPECT_FALSE(fs::exists(Board("UserDoes.1")));
  EXPECT_NE(Read(Board("EXITINFO.BBS")), record);
}

TEST_F(AcceptanceTest, NoLocalLeavesTheLocalLogonsOut) {
  RaBoard(38400, 0x08);
  // Both spellings must work: the parameter is not case-sensitive.
  for (const char* param : {"NOLOCAL", "nolocal"}) {
    SCOPED_TRACE(param);
    // Left true from the first run, the step would return at once: no key would be pressed and the
    // checks would read the first run's rows.
    at_prompt_ = false;
    const ProgramRun& run = RunDoor({param}, {}, KeyAtPrompt());
    ASSERT_TRUE(at_prompt_);
    EXPECT_EQ(run.Status(), 0);
    for (int row = 11; row <= 21; ++row) {
      EXPECT_EQ(caller_rows_[static_cast<std::size_t>(row - 1)].find("Local"), std::string::npos) << row;
      EXPECT_EQ(caller_rows_[static_cast<std::size_t>(row - 1)].find("Sysop Tamsk"), std::string::npos) << row;
    }
    EXPECT_NE(caller_rows_[10].find("Kestrel"), std::string::npos);
    // In ALocalSessionInATerminal this row shows the sysop's local logon. Here another caller
    // stands in it, so the entry is left out and the row is used for someone else.
    EXPECT_NE(caller_rows_[17].find("Pixel Drifter"), std::string::npos) << caller_rows_[17];
  }
}

TEST_F(AcceptanceTest, HelpIsShownLocallyAndTouchesNothing) {
  RaBoard(38400, 0x08);
  const std::string record = Read(Board("EXITINFO.BBS"));
  for (const char* param : {"/?", "?"}) {
    SCOPED_TRACE(param);
    // No step is given: the help has to end by itself, without a key. The caller's line is
    // attached all the same, so the empty Received() below shows that nothing was sent to it.
    const ProgramRun& run = RunDoor({param}, {});
    EXPECT_EQ(run.Status(), 0);
    EXPECT_TRUE(SysopScreen().Shows("use NOLOCAL as the first parameter."));
    EXPECT_TRUE(SysopScreen().Shows("Like This: C:\\VELDRAN\\VELDRAN.EXE NOLOCAL *M"));
    EXPECT_EQ(run.Received(), "");
    EXPECT_EQ(Read(Board("EXITINFO.BBS")), record);
    EXPECT_FALSE(fs::exists(Board("RA.LOG")));
    EXPECT_FALSE(fs::exists(Board("UserDoes.1")));
  }
}

// One file to take away and the end that the door must then come to. The status also selects the
// extra checks: 2 is the case that ends in a logged runtime error of that number.
struct MissingCase {
  const char* what;
  const char* remove;  // in the board
  int status;
  const char* shown;  // on the sysop's screen
  bool reaches_caller;
};

TEST_F(AcceptanceTest, EachMissingFileHasItsEnd) {
  // The first four end with a message to the sysop, status 0 and nothing sent to the caller.
  // Without LASTCALL.BBS the title is already on both screens when the door stops. The pointer
  // from kTitle.c_str() stays good because kTitle lives as long as the program.
  const MissingCase cases[] = {
      {"prompt file", "doors/veldran/VELDRAN.PMT", 0, "veldran.pmt not found!", false},
      {"picture", "doors/veldran/VELDRAN.ANS", 0, "veldran.ans not found!", false},
      {"caller record", "EXITINFO.BBS", 0, "Error opening EXITINFO.BBS!", false},
      {"configuration: no board", "CONFIG.RA", 0, "NO BBS SYSTEM DETECTED. Halting!", false},
      {"last callers", "LASTCALL.BBS", 2, kTitle.c_str(), true},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from a complete board, so that just one file is missing in each case; WriteBoard
    // could not copy over the old directories either.
    fs::remove_all(Path("board"));
    fs::remove_all(Path("desc"));
    RaBoard(38400, 0x08);
    fs::remove(Board(c.remove));
    const ProgramRun& run = RunDoor({}, {});
    EXPECT_EQ(run.Status(), c.status);
    EXPECT_TRUE(SysopScreen().Shows(c.shown)) << SysopScreen().Row(1);
    EXPECT_EQ(!run.Received().empty(), c.reaches_caller);
    EXPECT_FALSE(fs::exists(Board("UserDoes.1")));
    if (c.status == 2) {
      EXPECT_TRUE(CallerScreen().Shows(kTitle));
      EXPECT_EQ(LogTexts("RA.LOG").size(), 1u);
      EXPECT_NE(Read(Board("RA.LOG")).find("Runtime error 2 at "), std::string::npos) << Read(Board("RA.LOG"));
      EXPECT_NE(Read(Board("RA.LOG")).find(" within door, back to the BBS."), std::string::npos);
    }
  }
}

TEST_F(AcceptanceTest, ADorinfoOnlyBoardNeverTouchesExitinfo) {
  // The demo's COM0 and 0 baud are a local session; these two lines make it a remote one.
  WriteBoard("dorinfo-board.txt", {{"dorinfo 4 = COM0", "dorinfo 4 = COM1"},
                                   {"dorinfo 5 = 0 BAUD,N,8,1", "dorinfo 5 = 38400 BAUD,N,8,1"}});
  // A record that would make the session local and plain if it were read.
  std::string planted(2363, '\0');
  // A length byte followed by its characters: 5 at offset 241, then "Local" at 242 to 246. replace
  // swaps five bytes for five, so the record keeps its size.
  planted[241] = 5;
  planted.replace(242, 5, "Local");
  std::ofstream(Board("EXITINFO.BBS"), std::ios::binary) << planted;
  const ProgramRun& run = RunDoor({}, {{"DORNODE", "2"}, {"DORINFO", "DORINFO1.DEF"}}, KeyAtPrompt());
  ASSERT_TRUE(at_prompt_) << SysopScreen().Row(1) << "\n" << SysopScreen().Row(2) << "\n" << CallerScreen().Row(1);
  EXPECT_EQ(run.Status(), 0);
  EXPECT_TRUE(Contains(run.Received(), "\x1B["));  // line 10: an ANSI caller
  EXPECT_TRUE(CallerScreen().Shows(kCredit));
  // Equal to the last byte: the record is not written back either, unlike on the RemoteAccess
  // boards above.
  EXPECT_EQ(Read(Board("EXITINFO.BBS")), planted);
}

TEST_F(AcceptanceTest, ADorinfoBoardWithoutItsFileStopsAtTheStart) {
  WriteBoard("dorinfo-board.txt", {});
  fs::remove(Board("DORINFO1.DEF"));
  const ProgramRun& run = RunDoor({}, {{"DORNODE", "2"}, {"DORINFO", "DORINFO1.DEF"}}, {}, false);
  // A board that cannot be used ends with status 0, like the missing files that are reported to
  // the sysop above; only the screen tells the two apart from a normal end.
  EXPECT_EQ(run.Status(), 0);
  EXPECT_TRUE(SysopScreen().Shows("Error opening DORINFO?.DEF!"));
  EXPECT_TRUE(SysopScreen().Shows("Tuvo requires either EXITINFO.BBS (RA) or DORINFO?.DEF!"));
}

// Without the board's language files the door goes on with its own English texts and says
// so in the log.
TEST_F(AcceptanceTest, MissingLanguageFilesAreLoggedAndTheDoorGoesOn) {
  RaBoard(38400, 0x08);
  fs::remove(Board("LANGUAGE.RA"));
  fs::remove(Board("ENGLISH.RAL"));
  const ProgramRun& run = RunDoor({}, {}, KeyAtPrompt());
  ASSERT_TRUE(at_prompt_);
  EXPECT_EQ(run.Status(), 0);
  EXPECT_TRUE(CallerScreen().Shows(kCredit));
  const std::vector<std::string> log = LogTexts("RA.LOG");
  ASSERT_EQ(log.size(), 1u) << Read(Board("RA.LOG"));
  EXPECT_TRUE(HasLineEndingWith(log, "WARNING: Unable to open any .RAL file. Some text may be suppressed!"));
}

TEST_F(AcceptanceTest, AHangUpEndsTheSessionThroughTheNormalPath) {
  RaBoard(38400, 0x08);
  const std::string record = Read(Board("EXITINFO.BBS"));
  // A flag of its own, as KeyAtPrompt would press a key. The caller's screen keeps its last
  // picture after the hang-up, so without the flag more output would hang up again.
  bool hung_up = false;
  const ProgramRun& run = RunDoor({}, {}, [&](ProgramRun& door) {
    if (hung_up || door.Caller().Row(23).find("press") == std::string::npos) return;
    // Must come before HangUp, which sets off the door's exit and with it the removal of the file.
    activity_during_ = Read(Board("UserDoes.1"));
    door.HangUp();
    hung_up = true;
  });
  ASSERT_TRUE(hung_up);
  EXPECT_EQ(run.Status(), 0);
  EXPECT_EQ(activity_during_, "Veldran\r\n");
  EXPECT_FALSE(fs::exists(Board("UserDoes.1")));
  EXPECT_NE(Read(Board("EXITINFO.BBS")), record);
  EXPECT_TRUE(HasLineEndingWith(LogTexts("RA.LOG"), "Carrier lost.")) << Read(Board("RA.LOG"));
}

// The README's way of trying the door: it waits for one telnet caller on a port. With port
// 0 the system picks a free one, and the sysop's screen says which.
TEST_F(AcceptanceTest, ATelnetCallerOnTheListeningPort) {
  RaBoard(38400, 0x08);
  // No line is handed to the door, since it opens the port itself and the caller connects from
  // outside.
  pty_test::RunOptions options = DoorOptions({}, {{"TUVO_FOSSIL", "listen:127.0.0.1:0"}}, false);
  std::string waiting;
  bool typed = false;
  run_ = pty_test::RunProgram(options, [&](ProgramRun& door) {
    // First phase: until a caller is attached, the sysop's rows are searched for the port.
    // PortAfter gives 0 for a row without the notice, and if none has it yet, the next output
    // brings another look.
    if (!door.HasCaller()) {
      for (const std::string& row : door.Sysop().Rows()) {
        const int port = pty_test::PortAfter(row, "Waiting for a caller on 127.0.0.1:");
        if (port == 0) continue;
        // Kept as a copy, because the door draws over this row once the session starts.
        waiting = row;
        const int line = pty_test::ConnectToLoopback(port);
        // Leaves only this call of the step when it fails; with no caller attached, the next
        // output tries to connect again.
        ASSERT_GE(line, 0) << row;
        door.AttachCaller(line, true);
      }
      return;
    }
    if (!typed && door.Caller().Row(23).find("press") != std::string::npos) {
      EXPECT_NE(door.Caller().Row(11).find("Kestrel"), std::string::npos) << door.Caller().Row(11);
      door.CallerTypes(" ");
      typed = true;
    }
  });
  EXPECT_NE(waiting.find(" ..."), std::string::npos) << waiting;
  EXPECT_TRUE(typed);
  EXPECT_EQ(run_->Status(), 0);
  EXPECT_TRUE(run_->Caller().Shows(kCredit));
}

}  // namespace
