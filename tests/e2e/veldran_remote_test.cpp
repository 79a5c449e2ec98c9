// The real veldran with a remote caller: the caller's line is one end of a socket pair
// (TUVO_FOSSIL=fd:3), the caller's screen drawn by libvterm from what arrives there, the
// sysop's screen a pseudo-terminal drawn the same way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/door_session_files.h"
#include "support/pty_child.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr auto kTimeout = std::chrono::seconds(20);

using vterm_test::Screen;

struct DoorRun {
  int status = -1;          // exit status, -1 when killed or not ended
  Clock::time_point ended;  // when the end was seen
};

class VeldranRemoteTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", Path("veldran"));
    MakeFile("VELDRAN.ANS", "\x1b[1;37mDemo picture\r\n");
    MakeFile("VELDRAN.PMT", "-> press a key <-\r\n<- press a key ->\r\n");
    MakeFile("CONFIG.RA", door_files::ConfigRa(DosPathOf(Path("TUVO.LOG"))));
    MakeFile("MODEM.RA", door_files::ModemRa());
    record_ = door_files::ExitInfo("Remote Caller", 2400, 30);
    MakeFile("EXITINFO.BBS", record_);
    fs::copy_file(std::string(TUVO_SOURCE_DIR) + "/tests/fuzz/corpus/language_file_fuzz/small.ral",
                  Path("ENGLISH.RAL"));
    std::string callers;
    for (const std::string name : {"Older Caller", "Newest Caller"}) {
      std::string record(118, '\0');
      record[37] = static_cast<char>(name.size());
      record.replace(38, name.size(), name);
      record[99] = 0x60;  // 2400
      record[100] = 0x09;
      callers += record;
    }
    MakeFile("LASTCALL.BBS", callers);
  }

  // Runs the door until it ends; step sees both screens whenever output arrived and may act
  // (type on the caller's side, hang up, signal). Returns how it ended.
  // channel: "fd" (the line on descriptor 3) or "stdio" (the line on standard input and
  // output, the sysop's screen then on the controlling terminal).
  DoorRun RunDoor(const std::function<void(const Screen& caller, const Screen& sysop)>& step,
                  const std::string& channel = "fd") {
    caller_.Clear();
    sysop_.Clear();
    caller_bytes_.clear();
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int master = -1;
    const pid_t pid = pty_test::ForkInPty(master, kRows, kColumns);
    if (pid == 0) {
      ::close(pair[0]);
      if (channel == "stdio") {
        ::dup2(pair[1], 0);
        ::dup2(pair[1], 1);
        ::close(pair[1]);
        ::setenv("TUVO_FOSSIL", "stdio", 1);
      } else {
        if (pair[1] != 3) {
          ::dup2(pair[1], 3);
          ::close(pair[1]);
        }
        ::setenv("TUVO_FOSSIL", "fd:3+raw", 1);
      }
      ::setenv("RA", dir_.c_str(), 1);
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("TUVO_CONSOLE");
      const std::string door = Path("veldran");
      ::execl(door.c_str(), door.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pair[1]);
    pid_ = pid;
    master_ = master;
    caller_fd_ = pair[0];
    DoorRun run;
    const auto deadline = Clock::now() + kTimeout;
    bool ended = false;
    while (!ended) {
      pollfd fds[2] = {{master, POLLIN, 0}, {caller_fd_, POLLIN, 0}};
      ::poll(fds, 2, 20);
      char bytes[4096];
      bool fed = false;
      if (fds[0].revents & POLLIN) {
        const ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n > 0) sysop_.Feed(bytes, static_cast<std::size_t>(n)), fed = true;
      }
      if (caller_fd_ >= 0 && (fds[1].revents & POLLIN)) {
        const ssize_t n = ::read(caller_fd_, bytes, sizeof bytes);
        if (n > 0) {
          caller_.Feed(bytes, static_cast<std::size_t>(n));
          caller_bytes_.append(bytes, static_cast<std::size_t>(n));
          fed = true;
        }
      }
      if (fed && step) step(caller_, sysop_);
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        run.ended = Clock::now();
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ended = true;
      } else if (Clock::now() > deadline) {
        ADD_FAILURE() << "the door did not end";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ended = true;
      }
    }
    ::close(master);
    master_ = -1;
    if (caller_fd_ >= 0) ::close(caller_fd_);
    caller_fd_ = -1;
    EXPECT_EQ(::kill(pid, 0), -1);  // nothing of it is left
    return run;
  }

  void CallerTypes(const std::string& keys) const {
    EXPECT_EQ(::write(caller_fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Keys on the sysop's keyboard, as the terminal sends them.
  void SysopTypes(const std::string& keys) const {
    EXPECT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void CallerHangsUp() {
    ::close(caller_fd_);
    caller_fd_ = -1;
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::string> LogTexts() const {
    std::istringstream in(Read("TUVO.LOG"));
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      texts.push_back(line.size() > 23 ? line.substr(23) : line);
    }
    return texts;
  }
  // The door writes the record back with the time of the write-back in it.
  bool RecordWrittenBack() const {
    const std::string now = Read("EXITINFO.BBS");
    return now.size() == record_.size() && now != record_;
  }

  static bool AtPrompt(const Screen& s) { return s.Row(23).find("press a key") != std::string::npos; }

  std::string record_;
  std::string caller_bytes_;  // everything the caller received in the last run
  int master_ = -1;
  pid_t pid_ = -1;
  int caller_fd_ = -1;
  Screen caller_{vterm_test::Input::kBytes};
  Screen sysop_{vterm_test::Input::kBytes};
};

TEST_F(VeldranRemoteTest, ThePictureAndTheListReachTheCallerAndAKeyBringsTheCredits) {
  for (const std::string channel : {"fd", "stdio"}) {
    SCOPED_TRACE(channel);
    MakeFile("EXITINFO.BBS", record_);
    bool typed = false;
    std::vector<std::string> caller_rows, sysop_rows;
    const DoorRun run = RunDoor([&](const Screen& caller, const Screen& sysop) {
      if (typed || !AtPrompt(caller) || !AtPrompt(sysop)) return;
      for (int row = 1; row <= kRows; ++row) caller_rows.push_back(caller.Row(row));
      for (int row = 1; row <= kRows; ++row) sysop_rows.push_back(sysop.Row(row));
      CallerTypes(" ");
      typed = true;
    }, channel);
    ASSERT_TRUE(typed);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(caller_rows[0].find("Demo picture"), std::string::npos) << caller_rows[0];
    EXPECT_NE(caller_rows[10].find("Newest Caller"), std::string::npos) << caller_rows[10];
    EXPECT_NE(caller_rows[11].find("Older Caller"), std::string::npos) << caller_rows[11];
    // The sysop's screen mirrors the caller's above the status area.
    EXPECT_EQ(std::vector(caller_rows.begin(), caller_rows.begin() + 23),
              std::vector(sysop_rows.begin(), sysop_rows.begin() + 23));
    EXPECT_EQ(sysop_rows[23].rfind("Remote Caller from", 0), 0u) << sysop_rows[23];
    EXPECT_TRUE(caller_.Shows("Ansi By Tamsk"));
    EXPECT_TRUE(RecordWrittenBack());
    EXPECT_TRUE(LogTexts().empty());
  }
}

TEST_F(VeldranRemoteTest, TheCallerHangingUpDuringTheAnimationEndsTheDoorAtOnce) {
  Clock::time_point hung_up{};
  const DoorRun run = RunDoor([&](const Screen& caller, const Screen&) {
    if (hung_up != Clock::time_point{} || !AtPrompt(caller)) return;
    CallerHangsUp();
    hung_up = Clock::now();
  });
  ASSERT_NE(hung_up, Clock::time_point{});
  EXPECT_EQ(run.status, 0);
  EXPECT_LT(run.ended - hung_up, std::chrono::seconds(1));
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
  EXPECT_TRUE(RecordWrittenBack());
}

TEST_F(VeldranRemoteTest, HangUpAndTerminateSignalsEndTheSessionTheSameWay) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    MakeFile("EXITINFO.BBS", record_);
    fs::remove(Path("TUVO.LOG"));
    bool signalled = false;
    const DoorRun run = RunDoor([&](const Screen& caller, const Screen&) {
      if (signalled || !AtPrompt(caller)) return;
      ::kill(pid_, sig);
      signalled = true;
    });
    ASSERT_TRUE(signalled);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
    EXPECT_TRUE(RecordWrittenBack());
  }
}


// The status area's colour (white on blue) and, when asked, a board with several lines.
std::string ConfigWithStatusColour(const std::string& log, bool multi_line) {
  std::string config = door_files::ConfigRa(log);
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
  const DoorRun run = RunDoor([&](const Screen& caller, const Screen& sysop) {
    if (typed || !AtPrompt(caller)) return;
    if (step < steps.size()) {
      const std::string row = sysop.Row(24);
      if (steps[step].first.empty() ? !row.empty() : row.rfind(steps[step].first, 0) != 0) return;
      if (step == 0) {
        status_bg = sysop.Background(25, 1);
        picture_bg = sysop.Background(1, 1);
      }
      SysopTypes(steps[step++].second);
      return;
    }
    if (!sysop.Row(24).empty() || sysop.Background(24, 1) == status_bg) return;  // F10: off
    caller_rows = caller.Rows();
    sysop_rows = sysop.Rows();
    CallerTypes(" ");
    typed = true;
  });
  ASSERT_TRUE(typed) << "stopped at step " << step;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(status_bg & 0xFFFF00u, 0u) << std::hex << status_bg;  // blue, as the terminal draws it
  EXPECT_NE(status_bg, 0u);
  EXPECT_NE(picture_bg, status_bg);
  EXPECT_EQ(caller_rows, sysop_rows);
  for (const char* text : {"Remote Caller from", "[PAGE", "Security:", "[F9]=Help", "Voice#", "ALT: ["})
    EXPECT_EQ(caller_bytes_.find(text), std::string::npos) << text;
}

TEST_F(VeldranRemoteTest, DataCodesInThePictureShowOnBothScreens) {
  std::string record = record_;
  record[1157] = 1;  // DD-MM-YY
  MakeFile("EXITINFO.BBS", record);
  MakeFile("VELDRAN.ANS", "Hello \x06" "A, today is \x0BJ!\r\n");
  const std::time_t now = std::time(nullptr);
  char today[16];
  std::strftime(today, sizeof today, "%d-%m-%y", std::localtime(&now));
  const std::string expected = std::string("Hello Remote Caller, today is ") + today + " !";
  std::string caller_row, sysop_row;
  const DoorRun run = RunDoor([&](const Screen& caller, const Screen& sysop) {
    if (!caller_row.empty() || !AtPrompt(caller) || !AtPrompt(sysop)) return;
    caller_row = caller.Row(1);
    sysop_row = sysop.Row(1);
    CallerTypes(" ");
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(caller_row, expected);
  EXPECT_EQ(sysop_row, expected);
}

TEST_F(VeldranRemoteTest, ANodeMessageWaitingAtStartIsShownOnceAndDeleted) {
  MakeFile("CONFIG.RA", ConfigWithStatusColour(DosPathOf(Path("TUVO.LOG")), true));
  MakeFile("NODE1.RA", "Message from node 2: hello!\r\n");
  bool typed = false;
  const DoorRun run = RunDoor([&](const Screen& caller, const Screen&) {
    if (typed || !AtPrompt(caller)) return;
    CallerTypes(" ");
    typed = true;
  });
  ASSERT_TRUE(typed);
  EXPECT_EQ(run.status, 0);
  const std::size_t message = caller_bytes_.find("Message from node 2: hello!");
  ASSERT_NE(message, std::string::npos);
  EXPECT_LT(message, caller_bytes_.find("Demo picture"));
  EXPECT_EQ(caller_bytes_.find("Message from node 2", message + 1), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("NODE1.RA")));
}


unsigned SecurityOf(const std::string& record) {
  return static_cast<unsigned char>(record[691]) | static_cast<unsigned char>(record[692]) << 8;
}

TEST_F(VeldranRemoteTest, LockOutShowsTheBoardsScreenLogsAndTakesAccessAndTime) {
  MakeFile("LockOut.ANS", "\x1b[1;31mYou are locked out.\r\n");
  bool pressed = false;
  const DoorRun run = RunDoor([&](const Screen& caller, const Screen&) {
    if (pressed || !AtPrompt(caller)) return;
    SysopTypes("\x1bl");  // Alt-L
    pressed = true;
  });
  ASSERT_TRUE(pressed);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(caller_.Row(1), "You are locked out.");
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"User disconnected after lockout message."});
  const std::string record = Read("EXITINFO.BBS");
  EXPECT_EQ(SecurityOf(record), 0u);
  EXPECT_EQ(door_files::TimeLeftOf(record), 0u);
}

TEST_F(VeldranRemoteTest, SecurityEntryAppliesTheLevelsLimits) {
  std::string limits(2 * 80, '\0');
  limits[0] = 10, limits[2] = 30;
  limits[80] = 50, limits[82] = 90;
  MakeFile("LIMITS.RA", limits);
  int step = 0;
  const DoorRun run = RunDoor([&](const Screen& caller, const Screen& sysop) {
    if (step == 0 && AtPrompt(caller)) {
      SysopTypes("\x1bs");  // Alt-S
      step = 1;
    } else if (step == 1 && sysop.Row(24).rfind("Enter new security: 0_", 0) == 0) {
      SysopTypes("50\r");
      step = 2;
    } else if (step == 2 && sysop.Row(25).find("Time: 90 mins") != std::string::npos) {
      CallerTypes(" ");
      step = 3;
    }
  });
  ASSERT_EQ(step, 3);
  EXPECT_EQ(run.status, 0);
  const std::string record = Read("EXITINFO.BBS");
  EXPECT_EQ(SecurityOf(record), 50u);
  EXPECT_EQ(door_files::TimeLeftOf(record), 90u);
}

TEST_F(VeldranRemoteTest, PagingOffThroughTheOverrideShowsOnPageOne) {
  int step = 0;
  const DoorRun run = RunDoor([&](const Screen& caller, const Screen& sysop) {
    if (step == 0 && AtPrompt(caller) && sysop.Row(24).find("[PAGE ON]") != std::string::npos) {
      SysopTypes("\x1bo");  // Alt-O
      step = 1;
    } else if (step == 1 && sysop.Row(24).rfind("Paging options:", 0) == 0) {
      SysopTypes("o");
      step = 2;
    } else if (step == 2 && sysop.Row(24).find("[PAGE OFF]") != std::string::npos) {
      SysopTypes("\x1bOP");  // F1
      step = 3;
    } else if (step == 3 && sysop.Row(24).find("[PAGE OFF]") != std::string::npos) {
      CallerTypes(" ");
      step = 4;
    }
  });
  ASSERT_EQ(step, 4);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Read("PageStat.RA"), "2\r\n");
  EXPECT_EQ(caller_bytes_.find("Paging options"), std::string::npos);
}

}  // namespace
