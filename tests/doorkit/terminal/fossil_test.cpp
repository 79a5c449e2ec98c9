#include "doorkit/terminal/fossil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

#include "doorkit/session/session.h"
#include "platform/clock.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "testing/clean_state_test.h"
#include "testing/serial_loopback.h"
#include "platform/speaker.h"
#include "testing/test_clock.h"

namespace {

class FossilTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    UseSerialLoopback();
    UseTestClock(2026, 12, 22, 1, 0, 0);
  }
  
  // The functions called, in order.
  static std::vector<int> Functions() {
    std::vector<int> out;
    for (const auto& regs : LoopbackCalls()) out.push_back(regs.Ah());
    return out;
  }
};

TEST_F(FossilTest, WithoutAPortNothingReachesTheDriver) {
  LoopbackReceive("x");
  FossilInit();
  SendRemoteChar('a');
  SendRemote("hello \xFF");
  EXPECT_EQ(FossilStatus(), 0);
  EXPECT_EQ(ReadRemoteChar(), 0);
  EXPECT_FALSE(RemoteCharReady());
  EXPECT_FALSE(CarrierDetect());
  WaitOutputSent();
  Session().ModemConfigRecord.SetU8(10, 1);
  PurgeOutput();
  SetDTR(false);
  FossilDeinit();
  EXPECT_TRUE(LoopbackCalls().empty());
  EXPECT_EQ(SteadyMs(), 1'000'000);  // and no break pauses either
}

TEST_F(FossilTest, EveryCallGoesToThePort) {
  SetFossilPort(2);
  FossilInit();
  SendRemoteChar('a');
  SetDTR(true);
  FossilDeinit();
  ASSERT_EQ(Functions(), (std::vector<int>{kFossilInit, kFossilStatus, kFossilTransmit, kFossilDtr, kFossilDeinit}));
  for (const auto& regs : LoopbackCalls()) EXPECT_EQ(regs.dx, 2);
  EXPECT_EQ(LoopbackCalls()[0].bx, 0);
  EXPECT_EQ(LoopbackCalls()[2].Al(), 'a');
  EXPECT_EQ(LoopbackCalls()[3].Al(), 1);
}

TEST_F(FossilTest, InitialiseFailureSaysSoLocallyAndEndsWithZero) {
  ResetLocalScreen();
  ResetSpeaker();
  ResetRunTime();
  LoopbackInitAnswer(0x0000);
  const int code = RunProgram(0, nullptr, [] {
    SetFossilPort(0);
    FossilInit();
    TextWrite(StdOutput, "not reached");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(RowText(1).substr(0, 37), "Unable to initialize fossil driver!! ");
  EXPECT_EQ(RowText(2).substr(0, 11), std::string(11, ' '));
  int beeps = 0;
  for (const auto& event : SpeakerLog()) beeps += event.kind == SpeakerEvent::kBeep;
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(LoopbackCallCount(kFossilTransmit), 0u);  // the message is local only
  ResetRunTime();
}

TEST_F(FossilTest, SendRemoteHandsTheDriverOneBlock) {
  SetFossilPort(0);
  SendRemote("A\xFF\x00Z"s);
  EXPECT_EQ(LoopbackSent(), "A\xFF\x00Z"s);
  EXPECT_EQ(Functions(), (std::vector<int>{kFossilWriteBlock}));
  EXPECT_EQ(LoopbackCalls()[0].cx, 4);
  SendRemote("");
  EXPECT_EQ(LoopbackCalls().size(), 1u);
}

TEST_F(FossilTest, TextWithoutCarrierIsDroppedByteByByte) {
  SetFossilPort(0);
  LoopbackDropCarrierAfter(3);
  SendRemote("HELLO");
  SendRemote("MORE");
  EXPECT_EQ(LoopbackSent(), "HEL");
  EXPECT_FALSE(CarrierDetect());
}

TEST_F(FossilTest, ReadsWhatTheCallerSendsThenSeesTheHangUp) {
  SetFossilPort(0);
  LoopbackReceive("a\xFF");
  LoopbackCarrierChange(false);
  EXPECT_TRUE(CarrierDetect());
  ASSERT_TRUE(RemoteCharReady());
  EXPECT_EQ(ReadRemoteChar(), 'a');
  EXPECT_TRUE(CarrierDetect());
  EXPECT_EQ(ReadRemoteChar(), 0xFF);
  EXPECT_FALSE(RemoteCharReady());
  EXPECT_FALSE(CarrierDetect());
}

TEST_F(FossilTest, WaitOutputSentEndsWhenSentOrCarrierGoneOrAfterTheLimit) {
  SetFossilPort(0);
  LoopbackHoldOutput(5);
  SendRemoteChar('x');
  const std::size_t before = LoopbackCallCount(kFossilStatus);
  WaitOutputSent();
  EXPECT_EQ(LoopbackCallCount(kFossilStatus) - before, 6u);

  LoopbackHoldOutput(-1);
  SendRemoteChar('y');
  const std::int64_t start = SteadyMs();
  WaitOutputSent();  // a modem that never sends: the wait is bounded
  EXPECT_GE(SteadyMs() - start, kOutputSentLimitMs);
  EXPECT_LT(SteadyMs() - start, kOutputSentLimitMs + 100);

  LoopbackSetCarrier(false);
  const std::size_t calls = LoopbackCalls().size();
  WaitOutputSent();
  EXPECT_EQ(LoopbackCalls().size(), calls + 1);
}

TEST_F(FossilTest, PurgeSendsABreakOnlyWhenModemConfigAsks) {
  SetFossilPort(0);
  PurgeOutput();
  EXPECT_EQ(Functions(), std::vector<int>{kFossilPurgeOutput});
  EXPECT_EQ(SteadyMs(), 1'000'000);

  UseSerialLoopback();
  Session().ModemConfigRecord.SetU8(10, 1);
  PurgeOutput();
  ASSERT_EQ(Functions(), (std::vector<int>{kFossilPurgeOutput, kFossilBreak, kFossilBreak}));
  EXPECT_EQ(LoopbackCalls()[1].Al(), 1);
  EXPECT_EQ(LoopbackCalls()[2].Al(), 0);
  EXPECT_FALSE(LoopbackBreakOn());
  EXPECT_EQ(SteadyMs(), 1'000'000 + 2 * kBreakMs);
}

TEST_F(FossilTest, LoweringDtrIsTheHangUp) {
  SetFossilPort(0);
  SetDTR(false);
  EXPECT_FALSE(LoopbackDtr());
  SetDTR(true);
  EXPECT_TRUE(LoopbackDtr());
}

}  // namespace
