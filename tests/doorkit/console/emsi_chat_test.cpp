#include "doorkit/console/emsi_chat.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/console/emsi_chat_handshake.h"
#include "doorkit/door.h"
#include "platform/clock.h"
#include "support/chat_fixture.h"

namespace {

using namespace chat_test;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class EmsiChatTest : public ChatTest {
 protected:
  static inline bool answer_ = false;
  // The caller's terminal answers once the frame is out; then the line stays quiet (the
  // carrier held for longer than three tries take).
  static bool Handshake(const std::string& line) {
    std::vector<KeyTurn> turns{Caller(line)};
    turns.resize(1000, Caller(""));
    UseKeyTurns(std::move(turns));
    EXPECT_EQ(RunProgramFlow(+[] {
                answer_ = EmsiChatHandshake(true);
                Halt(0x7F);
              }),
              0x7F);
    return answer_;
  }
};

TEST_F(EmsiChatTest, HandshakeAgainstTheCallersAnswers) {
  const std::string ack = kEmsiAck, nak = kEmsiNak;
  struct Case {
    const char* name;
    std::string line;
    bool accepted;
    std::size_t sends;
    std::int64_t seconds;  // at least this long
  };
  const Case cases[] = {
      {"ack", ack, true, 1, 0},
      {"lower-case ack", "**emsi_acka490\r", true, 1, 0},
      {"noise before the frame", "\r\nCONNECT 33600/ARQ\r\n" + ack, true, 1, 0},
      {"refusal, then ack", nak + ack, true, 2, 0},
      {"three refusals", nak + nak + nak + ack, false, 3, 0},
      {"silence", "", false, 3, 30},
      {"fifteen characters of garbage from a star", "*garbagegarbage" + ack, false, 3, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseSerialLoopback();
    ForgetSent();
    const std::int64_t before = SteadyMs();
    EXPECT_EQ(Handshake(c.line), c.accepted);
    const std::string sent = SentToCaller();
    EXPECT_EQ(sent.rfind(":\b \b", 0), 0u);
    EXPECT_EQ(Count(sent, kEmsiChatStart), c.sends);
    EXPECT_GE(SteadyMs() - before, c.seconds * 1000);
    EXPECT_LE(SteadyMs() - before, 31'000);
  }
}

TEST_F(EmsiChatTest, TheCallersTypingStaysLocalAndTheSysopsReachesTheCaller) {
  Session().ExitInfoRecord.SetIemsiSession(true);
  EXPECT_EQ(Run(EmsiChat, {Caller(kEmsiAck), Caller("hello\r"), Sysop("hi there"), Caller("`a12:\x0BX"),
                           {true, "\x1b", LookAtScreen}, Caller(kEmsiAck)}),
            0);
  EXPECT_EQ(Seen()[1], "Kari Sysop");
  EXPECT_EQ(Seen()[12], "Ola Nordmann");
  EXPECT_EQ(Seen()[2], "hi there");
  EXPECT_EQ(Seen()[13], "hello");
  EXPECT_EQ(Seen()[14], "a12:X");
  const std::string sent = SentToCaller();
  EXPECT_NE(sent.find("hi there"), std::string::npos);
  EXPECT_EQ(sent.find("hello"), std::string::npos);
  EXPECT_EQ(Count(sent, kEmsiChatStart), 1u);
  EXPECT_EQ(Count(sent, kEmsiChatEnd), 1u);
  EXPECT_TRUE(LoopbackDtr());
}

// The title bars are written on the sysop's screen alone, where codes do nothing: names
// show as they are, only control bytes become blanks.
TEST_F(EmsiChatTest, TitleBarsShowTheNamesAsTheyAre) {
  Session().BbsConfigRecord.SetSysopName("Kari `Sysop");
  Session().ExitInfoRecord.SetUserName("Ola `a79:Nord\x07mann");
  EXPECT_EQ(Run(EmsiChat, {Caller(kEmsiAck), {true, "\x1b", LookAtScreen}, Caller(kEmsiAck)}), 0);
  EXPECT_EQ(Seen()[1], "Kari `Sysop");
  EXPECT_EQ(Seen()[12], "Ola `a79:Nord mann");
  EXPECT_EQ(SentToCaller().find("Nord"), std::string::npos);
}

TEST_F(EmsiChatTest, ARefusedStartIsResultTwoAndDrawsNothing) {
  EXPECT_EQ(Run(EmsiChat, {Caller(std::string(kEmsiNak) + kEmsiNak + kEmsiNak)}), 2);
  EXPECT_EQ(SentToCaller().find("Kari Sysop"), std::string::npos);
}

TEST_F(EmsiChatTest, ALongCallerLineBreaksLocallyAtTheLastBlank) {
  EXPECT_EQ(Run(EmsiChat, {Caller(kEmsiAck), Caller(std::string(75, 'a') + " word!"), {true, "\x1b", LookAtScreen},
                           Caller(kEmsiAck)}),
            0);
  EXPECT_EQ(Seen()[13], std::string(75, 'a'));
  EXPECT_EQ(Seen()[14], "word!");
}

}  // namespace
