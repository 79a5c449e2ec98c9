#include "platform/program_exec.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/child_wait.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

class ProgramExecTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ResetSerial();
    InstallSignalHandlers();
    // Drops a signal that an earlier test may have left pending; it would otherwise count as this
    // test's.
    TakePendingSignal();
    signal_seen_ = 0;
    // The action is a plain function pointer, so the lambda can capture nothing and signal_seen_
    // has to be static.
    SetSignalAction(+[](int number) { signal_seen_ = number; });
  }
  void TearDown() override {
    SetSignalAction(nullptr);
    ResetSerial();
    ::unsetenv("TUVO_FOSSIL");
    TempDirTest::TearDown();
  }
  void MakeScript(const std::string& name, const std::string& body) const {
    // The kernel needs both the interpreter line and the execute permission to start the script
    // directly.
    MakeFile(name, "#!/bin/sh\n" + body);
    ::chmod(Path(name).c_str(), 0755);
  }
  static inline int signal_seen_ = 0;
};

TEST_F(ProgramExecTest, TheArgumentsArriveExactlyAndNoShellSeesThem) {
  // The form ${NAME-unset} prints unset only when the variable is absent; an empty one would print
  // nothing.
  MakeScript("args.sh",
             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n"
             "printf '%s' \"${TUVO_FOSSIL-unset}\" > fossil.txt\n");
  ::setenv("TUVO_FOSSIL", "listen:127.0.0.1:0", 1);  // the door's own, not the program's
  // The upper-case name still finds args.sh. The tail is split at spaces alone, so the quoted part
  // arrives as two arguments, quotes included. A shell in between would have created x, y or z.
  const ExecOutcome outcome = ExecProgram("ARGS.SH", "Bob; touch x \"$(touch y)\" a|b -rf `touch z`");
  EXPECT_TRUE(outcome.started) << outcome.failure;
  EXPECT_EQ(FileBytes("args.txt"), "Bob;\ntouch\nx\n\"$(touch\ny)\"\na|b\n-rf\n`touch\nz`\n");
  EXPECT_EQ(FileBytes("fossil.txt"), "unset");  // no line in a local session
  for (const char* made : {"x", "y", "z"}) EXPECT_FALSE(FileExists(made)) << made;
}

TEST_F(ProgramExecTest, AProgramThatCannotStartSaysWhy) {
  // The literal is in two pieces because E is a hex digit and would be read as part of the \x7F
  // escape. The file has an ELF start but no valid header, so the kernel refuses to run it.
  MakeFile("garbage", "\x7F" "ELF not really");
  ::chmod(Path("garbage").c_str(), 0755);
  MakeScript("fails.sh", "exit 3\n");
  struct Case {
    const char* program;
    bool started;
    const char* failure;
  } cases[] = {
      {"nosuch", false, "not found"},
      {"garbage", false, "Exec format error"},
      {"fails.sh", true, ""},  // its exit code is not looked at
  };
  for (const auto& c : cases) {
    const ExecOutcome outcome = ExecProgram(c.program, "");
    EXPECT_EQ(outcome.started, c.started) << c.program;
    EXPECT_EQ(outcome.failure, c.failure) << c.program;
  }
}

TEST_F(ProgramExecTest, AStoppedProgramIsContinued) {
  // The script stops itself before its echo. Unless something continues it, it never ends and
  // neither does the wait for it.
  MakeScript("stops.sh", "kill -STOP $$\necho resumed > resumed.txt\n");
  EXPECT_TRUE(ExecProgram("stops.sh", "").started);
  EXPECT_EQ(FileBytes("resumed.txt"), "resumed\n");
}

// The door is asked to end while the program runs (the script signals its parent, the door).
TEST_F(ProgramExecTest, ASignalThatEndsTheDoorReachesTheProgramFirst) {
  // A shell runs its trap once the foreground command is over, so sleeping one second at a time
  // lets TERM be heard soon.
  MakeScript("waits.sh", "trap 'echo TERM > heard.txt; exit 0' TERM\nkill -TERM $PPID\nwhile :; do sleep 1; done\n");
  const auto started = Clock::now();
  EXPECT_TRUE(ExecProgram("waits.sh", "").started);
  // Ending within the grace shows that the program left by itself and was not killed.
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(kChildGraceMs));
  EXPECT_EQ(FileBytes("heard.txt"), "TERM\n");
  EXPECT_EQ(signal_seen_, SIGTERM);  // acted on once the program was gone
}

TEST_F(ProgramExecTest, AProgramDeafToTheSignalIsKilledAfterTheGrace) {
  // Ignored signals stay ignored across exec, so sleep is as deaf as the script was, and SIGKILL
  // is what remains.
  MakeScript("deaf.sh", "trap '' TERM HUP\nkill -HUP $PPID\nexec sleep 60\n");
  const auto started = Clock::now();
  ExecProgram("deaf.sh", "");
  // The three seconds are slack for a busy machine; sleeping to the end would take 60.
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(kChildGraceMs + 3000));
  EXPECT_EQ(signal_seen_, SIGHUP);
}

TEST_F(ProgramExecTest, TheCallersLineIsLentOnDescriptorThree) {
  int sv[2];
  // The door has sv[0], the test plays the caller on sv[1]. Close-on-exec keeps these numbers out
  // of the program, which can then use only the descriptor lent to it.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  ::setenv("TUVO_FOSSIL", ("fd:" + std::to_string(sv[0])).c_str(), 1);
  FossilRegs init;
  init.SetAh(kFossilInit);
  FossilCall(init);
  ASSERT_EQ(init.ax, kFossilSignature);
  MakeScript("greets.sh",
             "printf '%s' \"$TUVO_FOSSIL\" > fossil.txt\n"
             "printf 'hello from the program\\r\\n' >&3\n");
  EXPECT_TRUE(ExecProgram("greets.sh", "").started);
  // No mode was named for the socket, so the driver chose telnet; the program must be told, since
  // it now writes to the same line.
  EXPECT_EQ(FileBytes("fossil.txt"), "fd:3+telnet");
  // The door's own request for character mode may come first (it speaks telnet on the
  // socket); after it, only the program's line.
  const std::string greeting = "hello from the program\r\n";
  std::string got;
  // The greeting may arrive in pieces. The two-second limit on poll keeps a lost one from hanging
  // the test.
  for (pollfd p{sv[1], POLLIN, 0}; got.size() < greeting.size() && ::poll(&p, 1, 2000) == 1;) {
    char bytes[64];
    const ssize_t n = ::read(sv[1], bytes, sizeof bytes);
    if (n <= 0) break;
    got.append(bytes, static_cast<std::size_t>(n));
    if (got.ends_with(greeting)) break;
  }
  const std::string request = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03";
  if (got.starts_with(request)) got.erase(0, request.size());
  EXPECT_EQ(got, greeting);
  FossilRegs status;
  status.SetAh(kFossilStatus);
  FossilCall(status);
  EXPECT_TRUE(status.ax & kStatusCarrier);  // the door still has its caller
  // The driver lets go of the line before its descriptor is closed, so it never holds a number
  // that may be reused.
  ResetSerial();
  ::close(sv[0]);
  ::close(sv[1]);
}

// Without a terminal of the door's the program's standard files are /dev/null, never the
// door's own (which a board may have made the caller's line).
TEST_F(ProgramExecTest, WithoutATerminalTheStandardFilesAreDevNull) {
  // Looked at before any redirection of the shell's own.
  MakeScript("fds.sh",
             "r=''\nfor n in 0 1 2; do\n  if [ /proc/$$/fd/$n -ef /dev/null ]; then r=\"${r}null \"; else r=\"${r}other \"; fi\n"
             "done\nprintf '%s' \"$r\" > fds.txt\n");
  EXPECT_TRUE(ExecProgram("fds.sh", "").started);
  EXPECT_EQ(FileBytes("fds.txt"), "null null null ");
}

// The caller hangs up while a program that ignores SIGHUP runs and leaves a child behind:
// both are ended (SIGKILL after the grace) and the door has lost its carrier.
TEST_F(ProgramExecTest, AHangUpDuringTheProgramEndsItsWholeGroup) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  ::setenv("TUVO_FOSSIL", ("fd:" + std::to_string(sv[0]) + "+raw").c_str(), 1);
  FossilRegs init;
  init.SetAh(kFossilInit);
  FossilCall(init);
  ASSERT_EQ(init.ax, kFossilSignature);
  MakeScript("deaf.sh",
             "trap '' HUP TERM\n(exec sleep 60) &\necho $! > child.txt\n"
             "printf 'x' >&3\nwhile :; do sleep 1; done\n");
  std::thread caller([&] {
    char byte = 0;
    pollfd p{sv[1], POLLIN, 0};
    if (::poll(&p, 1, 5000) == 1 && ::read(sv[1], &byte, 1) == 1) ::close(sv[1]);
  });
  const auto started = Clock::now();
  EXPECT_TRUE(ExecProgram("deaf.sh", "").started);
  const auto took = Clock::now() - started;
  caller.join();
  EXPECT_GE(took, std::chrono::milliseconds(kChildGraceMs));
  EXPECT_LT(took, std::chrono::milliseconds(kChildGraceMs + 1000));
  FossilRegs status;
  status.SetAh(kFossilStatus);
  FossilCall(status);
  EXPECT_FALSE(status.ax & kStatusCarrier);
  const pid_t child = std::stoi(FileBytes("child.txt"));
  EXPECT_NE(::kill(child, 0), 0) << "the program's child is still there";
  ResetSerial();
  ::close(sv[0]);
}

TEST_F(ProgramExecTest, TenMegabytesFromTheProgramAllReachTheCaller) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  ::setenv("TUVO_FOSSIL", ("fd:" + std::to_string(sv[0]) + "+raw").c_str(), 1);
  FossilRegs init;
  init.SetAh(kFossilInit);
  FossilCall(init);
  ASSERT_EQ(init.ax, kFossilSignature);
  // Far more than a socket buffers, so the program blocks in its writes until the caller reads.
  MakeScript("floods.sh", "head -c 10000000 /dev/zero >&3\n");
  std::size_t received = 0;
  // The caller must read while ExecProgram waits, or neither side would get on. The thread alone
  // changes received, and the test looks at it after join, so no lock is needed.
  std::thread caller([&received, fd = sv[1]] {
    char bytes[65536];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      // The door keeps sv[0] open, so no end of file comes; two seconds of silence end the loop
      // instead.
      if (::poll(&p, 1, 2000) <= 0) return;
      const ssize_t n = ::read(fd, bytes, sizeof bytes);
      if (n <= 0) return;
      received += static_cast<std::size_t>(n);
    }
  });
  EXPECT_TRUE(ExecProgram("floods.sh", "").started);
  caller.join();
  EXPECT_EQ(received, 10'000'000u);
  ResetSerial();
  ::close(sv[0]);
  ::close(sv[1]);
}

// A board's terminal line: the driver makes it raw and non-blocking, the program must get it
// as the board gave it, or its first read of a quiet line fails at once.
TEST_F(ProgramExecTest, ATerminalLineIsLentInTheModesTheBoardGaveIt) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ::setenv("TUVO_FOSSIL", ("fd:" + std::to_string(slave)).c_str(), 1);
  FossilRegs init;
  init.SetAh(kFossilInit);
  FossilCall(init);
  ASSERT_EQ(init.ax, kFossilSignature);
  // Taken after the driver's initialisation, so these are the driver's own flags, to be compared
  // once the program is gone.
  const int door_flags = ::fcntl(slave, F_GETFL);
  MakeScript("reads.sh", "IFS= read -r line <&3\nprintf '%s' \"$line\" > got.txt\n");
  std::thread caller([master] {
    // The delay makes the script's read meet an empty line first. On a non-blocking descriptor it
    // would fail at once and got.txt would be empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    [[maybe_unused]] const auto n = ::write(master, "typed later\n", 12);
  });
  EXPECT_TRUE(ExecProgram("reads.sh", "").started);
  caller.join();
  EXPECT_EQ(FileBytes("got.txt"), "typed later");  // a whole line: canonical and blocking
  EXPECT_EQ(::fcntl(slave, F_GETFL), door_flags);   // the driver's modes are back
  ResetSerial();
  ::close(master);
  ::close(slave);
}

// Two pipes make the line: the door reads to_door[0] and writes from_door[1], and the program gets
// them in that order as 3 and 4. Pipes are passed on as raw.
TEST_F(ProgramExecTest, ALineOnTwoDescriptorsIsLentOnThreeAndFour) {
  int to_door[2], from_door[2];
  ASSERT_EQ(::pipe2(to_door, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(from_door, O_CLOEXEC), 0);
  ::setenv("TUVO_FOSSIL", ("fd:" + std::to_string(to_door[0]) + "," + std::to_string(from_door[1])).c_str(), 1);
  FossilRegs init;
  init.SetAh(kFossilInit);
  FossilCall(init);
  ASSERT_EQ(init.ax, kFossilSignature);
  // Sent before the program starts, so it waits in the pipe; a driver that read ahead would take
  // it from the script.
  ASSERT_EQ(::write(to_door[1], "ping\n", 5), 5);
  MakeScript("echoes.sh", "printf '%s' \"$TUVO_FOSSIL\" > fossil.txt\nIFS= read -r line <&3\nprintf '%s!' \"$line\" >&4\n");
  EXPECT_TRUE(ExecProgram("echoes.sh", "").started);
  EXPECT_EQ(FileBytes("fossil.txt"), "fd:3,4+raw");
  // read adds no terminator; the zeroed array ends the string. The script drops the newline and
  // adds an exclamation mark, so five bytes go in and five come out.
  char got[16] = {};
  EXPECT_EQ(::read(from_door[0], got, sizeof got), 5);
  EXPECT_STREQ(got, "ping!");
  ResetSerial();
  for (int fd : {to_door[0], to_door[1], from_door[0], from_door[1]}) ::close(fd);
}

}  // namespace
