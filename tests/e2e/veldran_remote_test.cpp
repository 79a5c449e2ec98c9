// The real veldran with a remote caller: the caller's line is one end of a socket pair
// (TUVO_FOSSIL=fd:3), the caller's screen drawn by libvterm from what arrives there, the
// sysop's screen a pseudo-terminal drawn the same way.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/door_session_files.h"
#include "support/program_run.h"
#include "support/remote_door_board.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using pty_test::Clock;
using pty_test::ProgramRun;
using vterm_test::Screen;


// Runs the door to its end against files laid out in a board directory, then checks exit status,
// screens, bytes received and the files left behind. RunDoor drives each run through a callback
// that is called again and again: it returns until the awaited text is on screen, acts, and
// advances a flag or step counter so that the same action isn't repeated. What the callback copies
// from the live screens is compared after the run, next to the log and the record. The tests start
// from the record in record_, and RecordWrittenBack measures the result against it.
class VeldranRemoteTest : public RemoteDoorBoard {
 protected:

  // Runs the door until it ends; step sees both screens whenever output arrived and may act
  // (type on the caller's side, hang up, signal).
  ProgramRun& RunDoor(const ProgramRun::Step& step, pty_test::CallerLine line = pty_test::CallerLine::kFd) {
    pty_test::RunOptions options;
    options.program = Path("veldran");
    options.env = {{"RA", dir_}};
    options.caller = line;
    options.sysop_input = vterm_test::Input::kBytes;
    options.timeout = std::chrono::seconds(20);
    // Storing the new run destroys the previous one, so a reference from an earlier RunDoor is
    // dead after this line. The looping tests therefore take a fresh reference on each pass.
    run_ = pty_test::RunProgram(options, step);
    return *run_;
  }

  std::vector<std::string> LogTexts() const { return door_files::LogTexts(FileBytes("TUVO.LOG")); }
  // The door writes the record back with the time of the write-back in it.
  bool RecordWrittenBack() const {
    // A missing or truncated file fails on size, an untouched one on content. This proves a
    // write-back only if the file equalled record_ when the door started, so a test that puts in a
    // changed record can't rely on it.
    const std::string now = FileBytes("EXITINFO.BBS");
    return now.size() == record_.size() && now != record_;
  }

  // Row() counts from 1 while Rows() is indexed from 0: the prompt on Row(23) is element 22, and
  // the status line read as Row(24) is sysop_rows[23].
  static bool AtPrompt(const Screen& s) { return s.Row(23).find("press a key") != std::string::npos; }

  std::unique_ptr<ProgramRun> run_;
};

TEST_F(VeldranRemoteTest, ThePictureAndTheListReachTheCallerAndAKeyBringsTheCredits) {
  for (const auto line : {pty_test::CallerLine::kFd, pty_test::CallerLine::kStdio}) {
    SCOPED_TRACE(line == pty_test::CallerLine::kFd ? "fd" : "stdio");
    // The previous pass left a rewritten record, which would satisfy RecordWrittenBack even if
    // this run wrote nothing.
    MakeFile("EXITINFO.BBS", record_);
    bool typed = false;
    std::vector<std::string> caller_rows, sysop_rows;
    const ProgramRun& run = RunDoor([&](ProgramRun& door) {
      if (typed || !AtPrompt(door.Caller()) || !AtPrompt(door.Sysop())) return;
      caller_rows = door.Caller().Rows();
      sysop_rows = door.Sysop().Rows();
      // The animation runs on: one screen may be a frame ahead of the other for a moment,
      // so the mirror is compared once both have drawn the same frame.
      if (!std::equal(caller_rows.begin(), caller_rows.begin() + 23, sysop_rows.begin())) return;
      door.CallerTypes(" ");
      typed = true;
    }, line);
    // Must stop here on failure: without the prompt the row vectors stay empty, and indexing them
    // below would be undefined.
    ASSERT_TRUE(typed);
    EXPECT_EQ(run.Status(), 0);
    EXPECT_NE(caller_rows[0].find("Demo picture"), std::string::npos) << caller_rows[0];
    EXPECT_NE(caller_rows[10].find("Newest Caller"), std::string::npos) << caller_rows[10];
    EXPECT_NE(caller_rows[11].find("Older Caller"), std::string::npos) << caller_rows[11];
    // The sysop's screen mirrors the caller's above the status area.
    EXPECT_EQ(std::vector(caller_rows.begin(), caller_rows.begin() + 23),
              std::vector(sysop_rows.begin(), sysop_rows.begin() + 23));
    EXPECT_EQ(sysop_rows[23].rfind("Remote Caller from", 0), 0u) << sysop_rows[23];
    EXPECT_TRUE(run.Caller().Shows("Ansi By Tamsk"));
    EXPECT_TRUE(RecordWrittenBack());
    EXPECT_TRUE(LogTexts().empty());
  }
}

TEST_F(VeldranRemoteTest, TheCallerHangingUpDuringTheAnimationEndsTheDoorAtOnce) {
  Clock::time_point hung_up{};
  const ProgramRun& run = RunDoor([&](ProgramRun& door) {
    // The zero time point doubles as "not hung up yet", so the later callbacks, still seeing the
    // prompt, do nothing.
    if (hung_up != Clock::time_point{} || !AtPrompt(door.Caller())) return;
    door.HangUp();
    hung_up = Clock::now();
  });
  ASSERT_NE(hung_up, Clock::time_point{});
  EXPECT_EQ(run.Status(), 0);
  // Far below the 20 seconds a run is given, so a door that merely ends eventually doesn't pass.
  EXPECT_LT(run.Ended() - hung_up, std::chrono::seconds(1));
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
  EXPECT_TRUE(RecordWrittenBack());
}

TEST_F(VeldranRemoteTest, HangUpAndTerminateSignalsEndTheSessionTheSameWay) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    MakeFile("EXITINFO.BBS", record_);
    // The log check expects exactly one entry, and a log kept from the SIGTERM pass could add a
    // second.
    fs::remove(Path("TUVO.LOG"));
    bool signalled = false;
    const ProgramRun& run = RunDoor([&](ProgramRun& door) {
      if (signalled || !AtPrompt(door.Caller())) return;
      door.Signal(sig);
      signalled = true;
    });
    ASSERT_TRUE(signalled);
    EXPECT_EQ(run.Status(), 0);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
    EXPECT_TRUE(RecordWrittenBack());
  }
}

// The status area's colour (white on blue) and, when asked, a board with several lines.
std::string ConfigWithStatusColour(const std::string& log, bool multi_line) {
  std::string config = door_files::ConfigRa(log);
  // Indexing doesn't extend a string, so the configuration must already be longer than 1538 bytes.
  config[1524] = 15;
  config[1525] = 1;
  config[1538] = multi_line ? 1 : 0;
  return config;
}

TEST_F(VeldranRemoteTest, TheStatusAreaAndItsPagesShowOnTheSysopsScreenOnly) {
  MakeFile("CONFIG.RA", ConfigWithStatusColour(DosPathOf(Path("TUVO.LOG")), false));
  // Each step: the key the sysop presses once the sysop's line 24 begins as given.
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"Remote Caller from  at 2400 bps", "\x1BOQ"},  // F2
      {"Voice#:", "\x1B[20~"},                        // F9
      {"ALT: [C]hat", "\x1B[19~"},                    // F8
      {"", "\x1B[21~"},                               // F10 (page 8: a bar without text)
  };
  std::size_t step = 0;
  std::uint32_t status_bg = 0, picture_bg = 0;
  std::vector<std::string> caller_rows, sysop_rows;
  bool typed = false;
  const ProgramRun& run = RunDoor([&](ProgramRun& door) {
    const Screen& caller = door.Caller();
    const Screen& sysop = door.Sysop();
    if (typed || !AtPrompt(caller)) return;
    if (step < steps.size()) {
      const std::string row = sysop.Row(24);
      // An empty expected text means the row itself must be blank; searching for an empty prefix
      // would match any row at once.
      if (steps[step].first.empty() ? !row.empty() : row.rfind(steps[step].first, 0) != 0) return;
      if (step == 0) {
        status_bg = sysop.Background(25, 1);
        picture_bg = sysop.Background(1, 1);
      }
      // One key per callback: returning here leaves the next page to be recognised from later
      // output.
      door.SysopTypes(steps[step++].second);
      return;
    }
    // Row 24 is already blank on page 8, so the text alone can't tell that F10 has worked; the
    // background must have left the status colour too.
    if (!sysop.Row(24).empty() || sysop.Background(24, 1) == status_bg) return;  // F10: off
    caller_rows = caller.Rows();
    sysop_rows = sysop.Rows();
    door.CallerTypes(" ");
    typed = true;
  });
  ASSERT_TRUE(typed) << "stopped at step " << step;
  EXPECT_EQ(run.Status(), 0);
  // The mask drops the lowest byte, the blue part: 0x0000AA gives 0, while any red or green would
  // remain. Black would pass as well, hence the next check.
  EXPECT_EQ(status_bg & 0xFFFF00u, 0u) << std::hex << status_bg;  // blue, as the terminal draws it
  EXPECT_NE(status_bg, 0u);
  EXPECT_NE(picture_bg, status_bg);
  EXPECT_EQ(caller_rows, sysop_rows);
  // Searches the raw bytes, not the caller's final screen, so status text that was sent and then
  // overwritten is still caught.
  for (const char* text : {"Remote Caller from", "[PAGE", "Security:", "[F9]=Help", "Voice#", "ALT: ["})
    EXPECT_EQ(run.Received().find(text), std::string::npos) << text;
}

TEST_F(VeldranRemoteTest, DataCodesInThePictureShowOnBothScreens) {
  std::string record = record_;
  record[1157] = 1;  // DD-MM-YY
  MakeFile("EXITINFO.BBS", record);
  // The literal is split after \x06 because A is a hexadecimal digit and would be read into the
  // escape. J isn't one, so \x0BJ needs no split.
  MakeFile("VELDRAN.ANS", "Hello \x06" "A, today is \x0BJ!\r\n");
  const std::time_t now = std::time(nullptr);
  char today[16];
  std::strftime(today, sizeof today, "%d-%m-%y", std::localtime(&now));
  // The picture has no blank before the exclamation mark; the one expected here has to come from
  // the expanded date code.
  const std::string expected = std::string("Hello Remote Caller, today is ") + today + " !";
  std::string caller_row, sysop_row;
  const ProgramRun& run = RunDoor([&](ProgramRun& door) {
    // The captured row serves as the "already typed" flag. If the prompt never comes, both rows
    // stay empty and the comparisons below fail.
    if (!caller_row.empty() || !AtPrompt(door.Caller()) || !AtPrompt(door.Sysop())) return;
    caller_row = door.Caller().Row(1);
    sysop_row = door.Sysop().Row(1);
    door.CallerTypes(" ");
  });
  EXPECT_EQ(run.Status(), 0);
  EXPECT_EQ(caller_row, expected);
  EXPECT_EQ(sysop_row, expected);
}

TEST_F(VeldranRemoteTest, ANodeMessageWaitingAtStartIsShownOnceAndDeleted) {
  MakeFile("CONFIG.RA", ConfigWithStatusColour(DosPathOf(Path("TUVO.LOG")), true));
  MakeFile("NODE1.RA", "Message from node 2: hello!\r\n");
  bool typed = false;
  const ProgramRun& run = RunDoor([&](ProgramRun& door) {
    if (typed || !AtPrompt(door.Caller())) return;
    door.CallerTypes(" ");
    typed = true;
  });
  ASSERT_TRUE(typed);
  EXPECT_EQ(run.Status(), 0);
  const std::string& received = run.Received();
  const std::size_t message = received.find("Message from node 2: hello!");
  // Has to be fatal: npos + 1 wraps to 0, and the search for a second copy would start from the
  // beginning.
  ASSERT_NE(message, std::string::npos);
  EXPECT_LT(message, received.find("Demo picture"));
  EXPECT_EQ(received.find("Message from node 2", message + 1), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("NODE1.RA")));
}

unsigned SecurityOf(const std::string& record) {
  // Low byte first: bytes 44 and 1 give 44 + 256 = 300. The casts keep a byte above 127 from being
  // sign-extended into the result.
  return static_cast<unsigned char>(record[691]) | static_cast<unsigned char>(record[692]) << 8;
}

TEST_F(VeldranRemoteTest, LockOutShowsTheBoardsScreenLogsAndTakesAccessAndTime) {
  MakeFile("LockOut.ANS", "\x1b[1;31mYou are locked out.\r\n");
  bool pressed = false;
  const ProgramRun& run = RunDoor([&](ProgramRun& door) {
    if (pressed || !AtPrompt(door.Caller())) return;
    // Escape followed by the letter is how a terminal sends an Alt key. The caller types nothing
    // in this test, so the lockout itself must end the session.
    door.SysopTypes("\x1bl");  // Alt-L
    pressed = true;
  });
  ASSERT_TRUE(pressed);
  EXPECT_EQ(run.Status(), 0);
  EXPECT_EQ(run.Caller().Row(1), "You are locked out.");
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"User disconnected after lockout message."});
  const std::string record = FileBytes("EXITINFO.BBS");
  EXPECT_EQ(SecurityOf(record), 0u);
  EXPECT_EQ(door_files::TimeLeftOf(record), 0u);
}

TEST_F(VeldranRemoteTest, SecurityEntryAppliesTheLevelsLimits) {
  // Two records of 80 bytes: level 10 with 30 minutes, then level 50 with 90. Entering 50 must
  // pick the second, so 30 minutes left would reveal the wrong record.
  std::string limits(2 * 80, '\0');
  limits[0] = 10, limits[2] = 30;
  limits[80] = 50, limits[82] = 90;
  MakeFile("LIMITS.RA", limits);
  int step = 0;
  const ProgramRun& run = RunDoor([&](ProgramRun& door) {
    if (step == 0 && AtPrompt(door.Caller())) {
      door.SysopTypes("\x1bs");  // Alt-S
      step = 1;
    } else if (step == 1 && door.Sysop().Row(24).rfind("Enter new security: 0_", 0) == 0) {
      door.SysopTypes("50\r");
      step = 2;
    } else if (step == 2 && door.Sysop().Row(25).find("Time: 90 mins") != std::string::npos) {
      // The caller's key ends the door, so it waits until the status line shows the new time; sent
      // earlier, it could end the session before the level was applied.
      door.CallerTypes(" ");
      step = 3;
    }
  });
  ASSERT_EQ(step, 3);
  EXPECT_EQ(run.Status(), 0);
  const std::string record = FileBytes("EXITINFO.BBS");
  EXPECT_EQ(SecurityOf(record), 50u);
  EXPECT_EQ(door_files::TimeLeftOf(record), 90u);
}

TEST_F(VeldranRemoteTest, PagingOffThroughTheOverrideShowsOnPageOne) {
  int step = 0;
  const ProgramRun& run = RunDoor([&](ProgramRun& door) {
    const Screen& sysop = door.Sysop();
    // Starting from a visible [PAGE ON] makes the later [PAGE OFF] proof of a change and not of
    // the initial state.
    if (step == 0 && AtPrompt(door.Caller()) && sysop.Row(24).find("[PAGE ON]") != std::string::npos) {
      door.SysopTypes("\x1bo");  // Alt-O
      step = 1;
    } else if (step == 1 && sysop.Row(24).rfind("Paging options:", 0) == 0) {
      door.SysopTypes("o");
      step = 2;
    } else if (step == 2 && sysop.Row(24).find("[PAGE OFF]") != std::string::npos) {
      door.SysopTypes("\x1bOP");  // F1
      step = 3;
    } else if (step == 3 && sysop.Row(24).find("[PAGE OFF]") != std::string::npos) {
      door.CallerTypes(" ");
      step = 4;
    }
  });
  ASSERT_EQ(step, 4);
  EXPECT_EQ(run.Status(), 0);
  // The choice must also outlast the session: it is read from the file after the door has ended.
  EXPECT_EQ(FileBytes("PageStat.RA"), "2\r\n");
  EXPECT_EQ(run.Received().find("Paging options"), std::string::npos);
}

}  // namespace
