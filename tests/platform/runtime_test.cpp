/*
 * Runs small programs through RunProgram and checks how they end: the code returned, the order of
 * the exit procedures and the error message left on the local screen. The flows and exit
 * procedures are lambdas without captures, so they report through the global g_events, which the
 * fixture clears before a test. The later tests work on text files instead: a TextRec is opened
 * with functions that record into g_device_calls, which shows when buffered bytes reach a device.
 * The last two take the standard files, which draw on the local screen and read from the keyboard
 * queue.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "testing/clean_state_test.h"
#include "testing/scripted_keys.h"

namespace {

// Global because a flow is passed as a plain function pointer, and a lambda that captured a local
// vector would not convert to one.
std::vector<std::string> g_events;

class RunTimeTest : public CleanStateTest {
 protected:
  // The base set-up comes first; then events, screen and run-time state are reset, because tests
  // compare g_events as a whole and search the whole screen for a message.
  void SetUp() override {
    CleanStateTest::SetUp();
    g_events.clear();
    ResetLocalScreen();
    ResetRunTime();
  }
  
  // Gives the flow one parameter: argc is 2 with the program's name counted, so ParamCount() is 1
  // and ParamStr(1) is "5". The strings are local arrays because argv needs writable char
  // pointers.
  static int Run(void (*flow)()) {
    char name[] = "veldran";
    char first[] = "5";
    char* argv[] = {name, first, nullptr};
    return RunProgram(2, argv, flow);
  }

  // Joins the rows, numbered from 1, with a newline after each, so a search cannot match text that
  // runs from one row into the next.
  static std::string Screen() {
    std::string text;
    for (int row = 1; row <= kScreenRows; ++row) text += std::string(RowText(row)) + "\n";
    return text;
  }
};

TEST_F(RunTimeTest, ExitProceduresRunOnceLastRegisteredFirst) {
  const int code = Run([] {
    AddExitProc([] { g_events.push_back("first"); });
    AddExitProc([] { g_events.push_back("second"); });
    // Registered last, so it runs first; it sees 3 because Halt sets ExitCode before the chain
    // starts.
    AddExitProc([] { g_events.push_back("third code " + std::to_string(ExitCode)); });
    g_events.push_back("flow " + ParamStr(1) + " of " + std::to_string(ParamCount()));
    Halt(3);
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(g_events, (std::vector<std::string>{"flow 5 of 1", "third code 3", "second", "first"}));
  EXPECT_EQ(Screen().find("Runtime error"), std::string::npos);  // Halt is no error
  g_events.clear();
  EXPECT_EQ(Run([] {}), 0);  // a later run finds the chain empty
  EXPECT_TRUE(g_events.empty());
}

// The chain runs backwards: the throwing procedure, the halting one, then the one that reports the
// code. RunError starts with 2, and Halt(7) replaces it before the last procedure reads ExitCode.
TEST_F(RunTimeTest, HaltInsideAnExitProcedureSetsTheCodeAndTheChainGoesOn) {
  const int code = Run([] {
    AddExitProc([] { g_events.push_back("last code " + std::to_string(ExitCode)); });
    AddExitProc([] {
      g_events.push_back("halting");
      Halt(7);
    });
    // Leaves no event of its own. That "halting" still appears after it shows that an exception
    // ends just this procedure, not the chain.
    AddExitProc([] { throw std::runtime_error("a failing exit procedure"); });
    RunError(2, {0x0123, 0x0456});
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(g_events, (std::vector<std::string>{"halting", "last code 7"}));
  EXPECT_EQ(Screen().find("Runtime error"), std::string::npos);  // Halt cleared the error
}

TEST_F(RunTimeTest, RunErrorEndsWithItsNumberAndTheMessage) {
  const int code = Run([] {
    AddExitProc([] {
      g_events.push_back("error " + std::to_string(ExitCode) + (ErrorAddrSet ? " set" : ""));
    });
    RunError(2, {0x0123, 0x0456});
  });
  EXPECT_EQ(code, 2);
  EXPECT_EQ(g_events, std::vector<std::string>{"error 2 set"});
  // The address pair is printed as four hexadecimal digits each, segment before offset.
  EXPECT_NE(Screen().find("Runtime error 2 at 0123:0456."), std::string::npos);

  // Clears the first run's message, so the next search sees the second run alone.
  ResetLocalScreen();
  EXPECT_EQ(Run([] { IoCheck(103); }), 103);
  // IoCheck gives no address of its own: the offset shown is the error number in hexadecimal, 103
  // = 0x67.
  EXPECT_NE(Screen().find("Runtime error 103 at 0000:0067."), std::string::npos);
}

TEST_F(RunTimeTest, AnExitProcedureMayClearTheErrorMessage) {
  const int code = Run([] {
    // ErrorAddrSet decides whether the message is printed; the exit code is separate and stays
    // 100.
    AddExitProc([] { ErrorAddrSet = false; });
    RunError(100);
  });
  EXPECT_EQ(code, 100);
  EXPECT_EQ(Screen().find("Runtime error"), std::string::npos);
}

// An exception that leaves the flow is turned into error 255 before the exit procedures run, so
// they see that code, and the message carries a zero address.
TEST_F(RunTimeTest, AnExceptionBecomesAnOrderlyEnd) {
  const int code = Run([] {
    AddExitProc([] { g_events.push_back("exit proc " + std::to_string(ExitCode)); });
    throw std::runtime_error("unexpected");
  });
  EXPECT_EQ(code, kErrUserBreak);
  EXPECT_EQ(g_events, std::vector<std::string>{"exit proc 255"});
  EXPECT_NE(Screen().find("Runtime error 255 at 0000:0000."), std::string::npos);
}

TEST_F(RunTimeTest, ExitCodesAreBytes) {
  // 260 is 0x104, and its low byte is 4.
  EXPECT_EQ(Run([] { Halt(256 + 4); }), 4);
}

// A device that records what reaches it.
std::vector<std::string> g_device_calls;

// Setting buf_pos to 0 tells the writer that the bytes were taken and the buffer is free again;
// returning 0 reports no error.
int RecordInOut(TextRec& f) {
  g_device_calls.push_back("inout " + std::to_string(f.buf_pos));
  f.buf_pos = 0;
  return 0;
}
int RecordFlush(TextRec& f) {
  g_device_calls.push_back("flush " + std::to_string(f.buf_pos));
  f.buf_pos = 0;
  return 0;
}
// Opening is where a device sets the mode and installs its functions; the test supplies just
// open_func beforehand.
int RecordOpen(TextRec& f) {
  f.mode = kFmOutput;
  f.inout_func = RecordInOut;
  f.flush_func = RecordFlush;
  return 0;
}

// 300 bytes go out as 128 + 128 and leave 44 for the flush. The 128 that follow fill the buffer
// exactly, so they go out at once and the flush finds 0. "ab" with its two-byte line end makes 4,
// and an empty write still flushes.
TEST_F(RunTimeTest, WritesReachTheDeviceInPiecesAndFlushOncePerStatement) {
  TextRec f;
  f.open_func = RecordOpen;
  ASSERT_EQ(TextRewrite(f), 0);
  TextWrite(f, std::string(300, 'x'));
  TextWrite(f, std::string(128, 'y'));
  TextWriteLn(f, "ab");
  TextWrite(f, "");
  EXPECT_EQ(g_device_calls, (std::vector<std::string>{"inout 128", "inout 128", "flush 44",
                                                      "inout 128", "flush 0", "flush 4",
                                                      "flush 0"}));
  g_device_calls.clear();
  f.buf_size = 1000;  // a device cannot make the buffer larger than it is
  // With the limit still at 128, 130 bytes split into 128 and 2; a buf_size of 1000 taken at its
  // word would run past the buffer.
  TextWrite(f, std::string(130, 'z'));
  EXPECT_EQ(g_device_calls, (std::vector<std::string>{"inout 128", "flush 2"}));
}

// A character at a time fills the buffer as one write of them all would: a device whose
// flush leaves the bytes gets them at its inout once the buffer is full, and only then.
TEST_F(RunTimeTest, CharactersWrittenOneAtATimeFillTheBufferAsOneWriteWould) {
  struct BufferCase {
    const char* name;
    std::uint16_t buf_size;
    int characters;
    // Compared with the end of the recorded calls alone, so the long cases need not list some 120
    // flushes.
    std::vector<std::string> last_calls;
  };
  // With a size of three, the third character fills the buffer: inout takes 3, the flush of the
  // same statement finds 0, and the fourth character starts again at 1. A size of 0 stands for the
  // whole 128 bytes.
  const BufferCase cases[] = {
      {"a buffer of three", 3, 4, {"flush 1", "flush 2", "inout 3", "flush 0", "flush 1"}},
      {"the whole buffer", 0, 129, {"flush 127", "inout 128", "flush 0", "flush 1"}},
      {"a size over the buffer's", 1000, 129, {"flush 127", "inout 128", "flush 0", "flush 1"}},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_device_calls.clear();
    TextRec f;
    f.open_func = [](TextRec& r) {
      r.mode = kFmOutput;
      r.inout_func = RecordInOut;
      r.flush_func = [](TextRec& k) {  // keeps what the buffer holds
        g_device_calls.push_back("flush " + std::to_string(k.buf_pos));
        return 0;
      };
      return 0;
    };
    ASSERT_EQ(TextRewrite(f), 0);
    f.buf_size = c.buf_size;
    for (int i = 0; i < c.characters; ++i) TextWrite(f, "x");
    ASSERT_GE(g_device_calls.size(), c.last_calls.size());
    EXPECT_EQ(std::vector<std::string>(g_device_calls.end() - static_cast<std::ptrdiff_t>(c.last_calls.size()),
                                       g_device_calls.end()),
              c.last_calls);
    // One flush for each character plus the single inout: 4 + 1 = 5 in the first case, 129 + 1 =
    // 130 in the others.
    EXPECT_EQ(g_device_calls.size(), static_cast<std::size_t>(c.characters) + 1);  // one inout
  }
  g_device_calls.clear();
  // A character for a file not open for output is the run-time error a longer write gives.
  EXPECT_EQ(Run([] {
              TextRec closed;
              TextWrite(closed, "x");
            }),
            kErrFileNotOpen);
}

TEST_F(RunTimeTest, DeviceErrorsBecomeRunTimeErrors) {
  const int code = Run([] {
    TextRec f;
    f.open_func = [](TextRec& r) {
      r.mode = kFmOutput;
      // One character does not fill the buffer, so the flush at the end of the statement is what
      // fails. TextWrite raises the error itself, with no IoCheck after it.
      r.flush_func = [](TextRec&) { return kErrDiskWrite; };
      return 0;
    };
    IoCheck(TextRewrite(f));
    TextWrite(f, "x");
  });
  EXPECT_EQ(code, kErrDiskWrite);
}

TEST_F(RunTimeTest, StandardOutputDrawsOnTheLocalScreen) {
  TextWriteLn(StdOutput, "hello");
  EXPECT_EQ(RowText(1).substr(0, 5), "hello");
  EXPECT_EQ(LocalWhereY(), 2);
}

TEST_F(RunTimeTest, StandardInputReadsALineFromTheKeyboard) {
  ResetKeyboard();
  // The literal is split so that \x08 does not take the c as another hexadecimal digit, and the
  // length 8 is given because the zero byte would otherwise end the string. The zero and 0x48 form
  // one extended key.
  PushLocalKeys(std::string("ab\x08" "c\x00\x48" "d\r", 8));
  EXPECT_EQ(TextReadLn(StdInput), "acd");  // backspace edits, extended keys do not count
  // The blank after "acd" shows that the erased b left nothing behind on the screen.
  EXPECT_EQ(RowText(1).substr(0, 4), "acd ");
  StdInput.buf_size = 1000;  // the line still fits the 128-byte buffer
  PushLocalKeys(std::string(200, 'k') + "\r");
  // 126 is two less than the 128-byte buffer; the remaining 74 characters are left out of the
  // line.
  EXPECT_EQ(TextReadLn(StdInput), std::string(126, 'k'));
  ResetKeyboard();
}

}  // namespace
