/*
 * Runs whole door programs from start to end and checks what they leave behind: the errorlevel,
 * the caller's record in EXITINFO.BBS, the log and the calls made on the serial line. Run() resets
 * the program's state, registers DoorEnd and carries out a flow, which calls DoorStart() and
 * finishes through Halt(), a run-time error or a lost carrier. The end handler writes the record
 * back, closes the port if one was opened and hands the screen back. The last tests make the door
 * calls outside that order, where they may act only on the sysop's screen.
 */
#include "doorkit/door_start_end.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "doorkit/door.h"
#include "doorkit/console/hot_keys.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/fossil.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "testing/serial_loopback.h"
#include "support/door_session_files.h"
#include "support/temp_dir.h"
#include "testing/test_clock.h"
#include "testing/scripted_keys.h"

namespace {

// A RemoteAccess board in a scratch directory that is also the program directory; each
// test runs a whole program flow with DoorEnd registered, the caller on the serial loopback.
class DoorStartEndTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ::setenv("RA", dir_.c_str(), 1);
    UseTestClock(2026, 12, 22, 12, 0, 0);
    ResetLocalScreen();
    ResetKeyboard();
    UseSerialLoopback();
    MakeFile("CONFIG.RA", door_files::ConfigRa(DosPathOf(Path("TUVO.LOG"))));
    MakeFile("MODEM.RA", door_files::ModemRa());
    MakeFile("EXITINFO.BBS", door_files::ExitInfo());
    // A language file, so that start-up has no warning of its own to log.
    std::filesystem::copy_file(std::string(TUVO_SOURCE_DIR) + "/tests/fuzz/corpus/language_file_fuzz/small.ral",
                               Path("ENGLISH.RAL"));
  }
  void TearDown() override {
    ::unsetenv("RA");
    TempDirTest::TearDown();
  }

  // Takes a plain function, so flows are lambdas without captures and share data with their test
  // through static or global variables. The serial loopback is not reset here; a test that runs
  // several flows has to renew it to count calls from zero.
  int Run(void (*flow)()) {
    ResetRunTime({DosPathOf(dir_) + "\\DOOR.EXE"});
    ResetDoorStartEnd();
    ResetDoorSession();
    ResetFossil();
    // Registered before the flow begins, so the end handler also runs for a program that stops
    // without ever calling DoorStart().
    RegisterDoorEnd();
    return RunProgramFlow(flow);
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::string> LogTexts() const { return door_files::LogTexts(Read("TUVO.LOG")); }
};

TEST_F(DoorStartEndTest, AnEndBeforeDoorStartLeavesEverythingAlone) {
  const std::string record = Read("EXITINFO.BBS");
  // DoorEnd does run here, but without a started session it must not write the record, log
  // anything or touch the line.
  EXPECT_EQ(Run(+[] { Halt(0); }), 0);
  EXPECT_TRUE(LoopbackCalls().empty());
  EXPECT_FALSE(std::filesystem::exists(Path("TUVO.LOG")));
  EXPECT_EQ(Read("EXITINFO.BBS"), record);
  EXPECT_FALSE(std::filesystem::exists(Path("UserDoes.1")));
}

TEST_F(DoorStartEndTest, ARunTimeErrorIsLoggedOnceAndTheRecordStillGoesBack) {
  EXPECT_EQ(Run(+[] {
              DoorStart();
              // A value changed only in memory: finding 7 in the file afterwards shows that the
              // record was written back in spite of the error.
              Session().ExitInfoRecord.SetMinutesUsed(7);
              RunError(2);
            }),
            2);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Runtime error 2 at 0000:0002 within door, back to the BBS."});
  EXPECT_EQ(door_files::MinutesUsedOf(Read("EXITINFO.BBS")), 7);
}

TEST_F(DoorStartEndTest, TheErrorlevelIsTheOneTheDoorChose) {
  EXPECT_EQ(Run(+[] {
              DoorStart();
              Halt(3);
            }),
            3);
  EXPECT_FALSE(std::filesystem::exists(Path("TUVO.LOG")));
  EXPECT_FALSE(Session().DoorActive);  // handed back: later calls act on the local screen alone
  EXPECT_EQ(StdOutput.handle, Session().SavedOutput.handle);  // the screen library's files again
}

TEST_F(DoorStartEndTest, ARemoteCallerWhoHangsUpEndsTheSessionInOrder) {
  MakeFile("EXITINFO.BBS", door_files::ExitInfo("Remote Caller", 2400));
  EXPECT_EQ(Run(+[] {
              DoorStart();
              DoorWrite("hello");
              Session().ExitInfoRecord.SetMinutesUsed(3);
              // From here on the door only reads keys and never calls Halt() itself. The lost
              // carrier has to end the session, with one log line, errorlevel 0 and the port
              // closed exactly once.
              LoopbackSetCarrier(false);
              while (DoorReadKey() != 0) {
              }
            }),
            0);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
  EXPECT_EQ(door_files::MinutesUsedOf(Read("EXITINFO.BBS")), 3);
  EXPECT_EQ(LoopbackCallCount(kFossilInit), 1u);
  EXPECT_EQ(LoopbackCallCount(kFossilDeinit), 1u);
  EXPECT_NE(LoopbackSent().find("hello"), std::string::npos);
}

// The end flushes the output, which polls the keyboards: a hot key waiting there must not
// end the program again before the record is written back.
TEST_F(DoorStartEndTest, AHotKeyWaitingAtTheEndDoesNotStopTheWriteBack) {
  MakeFile("EXITINFO.BBS", door_files::ExitInfo("Remote Caller", 2400));
  EXPECT_EQ(Run(+[] {
              DoorStart();
              Session().ExitInfoRecord.SetMinutesUsed(5);
              // The length is given because the text begins with a zero byte, which would
              // otherwise end it at once.
              PushLocalKeys(std::string("\0\x10", 2));  // Alt-Q: quit
              Halt(0);
            }),
            0);
  EXPECT_EQ(door_files::MinutesUsedOf(Read("EXITINFO.BBS")), 5);
  EXPECT_EQ(LoopbackCallCount(kFossilDeinit), 1u);
  EXPECT_TRUE(LocalKeyPressed());  // left unread
}

TEST_F(DoorStartEndTest, ARemoteSpeedWithoutACallerNameOpensNoPort) {
  // The port is opened only when the record has both a speed and a caller's name. With the name
  // empty the session is a local one, and even the output of DoorWrite() stays off the line.
  MakeFile("EXITINFO.BBS", door_files::ExitInfo("", 2400));
  EXPECT_EQ(Run(+[] {
              DoorStart();
              DoorWrite("hello");
              Halt(0);
            }),
            0);
  EXPECT_TRUE(LoopbackCalls().empty());
}

TEST_F(DoorStartEndTest, WithTheCarrierGoneTheEndNeitherFlushesNorWaits) {
  MakeFile("EXITINFO.BBS", door_files::ExitInfo("Remote Caller", 2400));
  LoopbackHoldOutput(-1);  // output never leaves: a wait would last its whole limit
  const std::int64_t before = SteadyMs();
  EXPECT_EQ(Run(+[] {
              DoorStart();
              LoopbackSetCarrier(false);
              Halt(0);
            }),
            0);
  // Waiting for the held output would alone use up the whole limit, so staying below it shows that
  // the wait was left out. The port still has to be closed.
  EXPECT_LT(SteadyMs() - before, kOutputSentLimitMs);
  EXPECT_EQ(LoopbackCallCount(kFossilDeinit), 1u);
}

TEST_F(DoorStartEndTest, AFailedWriteBackEndsWithErrorlevelZero) {
  EXPECT_EQ(Run(+[] {
              DoorStart();
              // With the record gone there is nothing to write back to, and the errorlevel 4
              // chosen by the door is replaced by 0.
              std::filesystem::remove("EXITINFO.BBS");
              Halt(4);
            }),
            0);
}

TEST_F(DoorStartEndTest, NoBbsNoSession) {
  // Both ways of finding the board are removed: the configuration file in the current directory
  // and the RA variable. DoorStart() then ends the program with 0; had it returned, Halt(9) would
  // have given 9.
  std::filesystem::remove(Path("CONFIG.RA"));
  ::unsetenv("RA");
  EXPECT_EQ(Run(+[] {
              DoorStart();
              Halt(9);
            }),
            0);
  EXPECT_FALSE(Session().DoorActive);
  EXPECT_TRUE(LoopbackCalls().empty());
}

}  // namespace

namespace {

TEST_F(DoorStartEndTest, StartUpShowsPageOneWhateverTheRecordHeldAndTheEndGivesTenBack) {
  for (const std::uint8_t held : {0, 1, 5, 10, 200}) {
    SCOPED_TRACE(static_cast<int>(held));
    std::string record = door_files::ExitInfo();
    // The byte at 2263 holds the status page in the record. Neither an off value such as 10 nor
    // one out of range such as 200 may keep page 1 from showing.
    record[2263] = static_cast<char>(held);
    MakeFile("EXITINFO.BBS", record);
    // Static, because a lambda without captures can still reach it. It is initialised only once,
    // hence the assignment that follows for each round.
    static bool shown = false;
    shown = false;
    EXPECT_EQ(Run(+[] {
                DoorStart();
                shown = LocalScreen().window_bottom == 22 && RowText(24).rfind("Sysop from", 0) == 0;
                Halt(0);
              }),
              0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(LocalScreen().window_bottom, 24);
    EXPECT_EQ(static_cast<int>(Read("EXITINFO.BBS")[2263]), 10);
  }
}

}  // namespace

// A door's calls out of order: before DoorStart, DoorStart twice, after the end. Each is the
// kit's defined behaviour: before the start and after the end the operations act on the
// sysop's screen alone, and a second start changes nothing.
namespace {

struct DoorCall {
  const char* name;
  void (*call)();
};
const DoorCall kDoorCalls[] = {
    {"writes", +[] {
       DoorWrite("early");
       DoorWriteLn(" call");
       DoorRepeatChar('x', 5);
     }},
    {"screen", +[] {
       DoorGotoXY(10, 5);
       DoorTextColor(14);
       DoorTextBackground(1);
       DoorLowVideo();
       DoorHighVideo();
       DoorClrEol();
       DoorClrScr();
     }},
    {"keys", +[] {
       // The a is there for DoorReadKey(), the b and the Enter for DoorReadLn(), which needs the
       // Enter to finish.
       PushLocalKeys("ab\r");
       (void)DoorKeyPressed();
       (void)DoorReadKey();
       (void)DoorReadLn();
     }},
    {"delay", +[] { DoorDelay(200); }},
    {"display file", +[] { (void)DoorDisplayFile("NOSUCH", "", false); }},
    {"language", +[] { (void)DoorLangText(69); }},
    {"activity", +[] { DoorSetActivity("early"); }},
    {"time", +[] {
       DoorAdjustTime(5);
       DoorAdjustTime(-5);
     }},
    {"slots", +[] {
       DoorSetHotKey(200, HotKeyHangUp);
       DoorSetHotKey(46, nullptr);
       DoorSetTimeLeftHook(nullptr);
       DoorSetInactivityHook(nullptr);
     }},
};

// Globals, since the flow passed to Run() cannot capture the loop's variables.
const DoorCall* g_call = nullptr;
bool g_line_quiet = false;

TEST_F(DoorStartEndTest, CallsBeforeDoorStartActLocallyAndTheSessionStillStartsWhole) {
  MakeFile("EXITINFO.BBS", door_files::ExitInfo("Remote Caller", 2400));
  for (const DoorCall& call : kDoorCalls) {
    SCOPED_TRACE(call.name);
    g_call = &call;
    EXPECT_EQ(Run(+[] {
                g_call->call();
                // Taken before DoorStart(), which opens the port for this remote caller and so
                // makes line calls of its own.
                g_line_quiet = LoopbackCalls().empty() && !std::filesystem::exists("UserDoes.1");
                DoorStart();
                Session().ExitInfoRecord.SetMinutesUsed(4);
                Halt(0);
              }),
              0);
    EXPECT_TRUE(g_line_quiet);
    EXPECT_EQ(door_files::MinutesUsedOf(Read("EXITINFO.BBS")), 4);
    EXPECT_EQ(LoopbackCallCount(kFossilInit), 1u);
    EXPECT_EQ(LoopbackCallCount(kFossilDeinit), 1u);
    UseSerialLoopback();
  }
}

// Starting again would read the drop files over the caller's record as the session changed it.
TEST_F(DoorStartEndTest, ASecondDoorStartKeepsTheSessionAsItIs) {
  MakeFile("EXITINFO.BBS", door_files::ExitInfo("Remote Caller", 2400));
  EXPECT_EQ(Run(+[] {
              DoorStart();
              Session().ExitInfoRecord.SetMinutesUsed(6);
              DoorSetHotKey(46, nullptr);
              DoorStart();
              // A start that ran again would fill the hot key table anew. The emptied slot 46
              // shows that it did not, just as the 6 minutes show that the record was not read
              // again.
              EXPECT_EQ(Session().HotKeyTable[46], nullptr);
              Halt(0);
            }),
            0);
  EXPECT_EQ(door_files::MinutesUsedOf(Read("EXITINFO.BBS")), 6);
  EXPECT_EQ(LoopbackCallCount(kFossilInit), 1u);
  EXPECT_EQ(LoopbackCallCount(kFossilDeinit), 1u);
}

TEST_F(DoorStartEndTest, CallsAfterTheEndReachNeitherTheCallerNorTheBoardsFiles) {
  MakeFile("EXITINFO.BBS", door_files::ExitInfo("Remote Caller", 2400));
  for (const DoorCall& call : kDoorCalls) {
    SCOPED_TRACE(call.name);
    EXPECT_EQ(Run(+[] {
                DoorStart();
                Session().ExitInfoRecord.SetMinutesUsed(8);
                Halt(0);
              }),
              0);
    const std::string record = Read("EXITINFO.BBS");
    const std::size_t sent = LoopbackSent().size();
    const std::size_t calls = LoopbackCalls().size();
    // The session is over and this runs outside RunProgramFlow(), so anything the call threw would
    // reach the test directly. The sizes and the record saved above must then be unchanged.
    EXPECT_NO_THROW(call.call());
    EXPECT_EQ(LoopbackSent().size(), sent);
    EXPECT_EQ(LoopbackCalls().size(), calls);
    EXPECT_EQ(Read("EXITINFO.BBS"), record);
    EXPECT_FALSE(std::filesystem::exists(Path("UserDoes.1")));
    UseSerialLoopback();
  }
}

}  // namespace
