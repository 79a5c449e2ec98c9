#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "doorkit/console/chat.h"
#include "doorkit/console/chat_repaint.h"
#include "doorkit/console/external_program.h"
#include "doorkit/door.h"
#include "platform/keyboard.h"
#include "testing/scripted_keys.h"
#include "support/chat_fixture.h"

namespace {

using namespace chat_test;

std::string FirstScreen(const ChatChoice& c) {
  if (c.external) return "external";
  if (!c.use_richer || c.mode == kLineChatMode) return "line";
  return c.mode == kSplitScreenMode ? "split" : "emsi";
}

class ChatDispatcherTest : public ChatTest {};

TEST_F(ChatDispatcherTest, ModeChoice) {
  struct Case {
    Emulation emulation;
    bool iemsi_chat;
    const char* tuvo_chat;
    bool shift;
    bool external;
    int screen_length;
    const char* first;
  };
  const Case cases[] = {
      {Emulation::kPlain, false, "", false, false, 23, "line"},
      {Emulation::kAnsi, false, "", false, false, 23, "split"},
      {Emulation::kAvatar, false, "", false, false, 23, "split"},
      {Emulation::kAnsi, true, "", false, false, 23, "emsi"},
      {Emulation::kPlain, true, "", false, false, 23, "emsi"},
      {Emulation::kAnsi, false, "", true, false, 23, "line"},          // Shift: line chat
      {Emulation::kAnsi, false, "", true, true, 23, "line"},           // even with a program set
      {Emulation::kAnsi, false, "", false, true, 23, "external"},
      {Emulation::kPlain, false, "", false, true, 23, "external"},
      {Emulation::kAnsi, true, "", false, true, 23, "emsi"},           // IEMSI chat: no program
      {Emulation::kAnsi, false, "avt", false, false, 23, "line"},      // AVT only: ANSI gets line
      {Emulation::kAvatar, false, "AVT", false, false, 23, "split"},
      {Emulation::kAnsi, false, "ans emsi", false, false, 23, "split"},
      {Emulation::kAnsi, true, "ANS", false, false, 23, "emsi"},      // ANSI allows the start
      {Emulation::kPlain, true, "ANS", false, false, 23, "line"},
      {Emulation::kPlain, true, "EMSI", false, false, 23, "emsi"},
      {Emulation::kAnsi, false, "", false, false, 3, "line"},          // no room for two halves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " tuvo=" + c.tuvo_chat + " shift=" + std::to_string(c.shift) +
                 " ext=" + std::to_string(c.external) + " emu=" + std::to_string(static_cast<int>(c.emulation)));
    SetEmulation(c.emulation);
    Session().ExitInfoRecord.SetIemsiSession(c.iemsi_chat);
    Session().ExitInfoRecord.SetRemoteCapabilities(c.iemsi_chat ? "ZAP,cht,TAB" : "ZAP");
    Session().BbsConfigRecord.SetExternalChatCmd(c.external ? "chat.sh" : "");
    Session().ExitInfoRecord.SetScreenLength(static_cast<std::uint16_t>(c.screen_length));
    EXPECT_EQ(FirstScreen(ChooseChat(c.shift, c.tuvo_chat)), c.first);
  }
}

TEST_F(ChatDispatcherTest, CtrlSLeadsFromLineChatOnlyWhereThereIsARicherScreen) {
  SetEmulation(Emulation::kPlain);
  // ^S is ignored: the caller's "x" is shown, then ESC ends.
  EXPECT_EQ(Run(+[] {
              DoorChat();
              return 0;
            },
            {Sysop("\x13"), Caller("x"), Sysop("\x1b")}),
            0);
  EXPECT_NE(SentToCaller().find("x"), std::string::npos);
  EXPECT_EQ(SentToCaller().find("Kari Sysop"), std::string::npos);  // no split screen drawn
}

TEST_F(ChatDispatcherTest, TuvoChatAvtGivesAnAnsiCallerLineChatAndCtrlSTheSplitScreen) {
  ::setenv("TuvoChat", "AVT", 1);
  EXPECT_EQ(Run(+[] {
              DoorChat();
              return 0;
            },
            {Sysop("\x13"), Sysop("\x1b")}),
            0);
  ::unsetenv("TuvoChat");
  const std::string out = SentToCaller();
  const std::size_t line_chat = out.find("Sysop breaking in for a chat:");
  const std::size_t split = out.find("Kari Sysop");
  ASSERT_NE(line_chat, std::string::npos);
  ASSERT_NE(split, std::string::npos);
  EXPECT_LT(line_chat, split);
}

TEST_F(ChatDispatcherTest, DuringChatTheMinutesStandAndASecondAltCDoesNothing) {
  SetEmulation(Emulation::kPlain);
  Session().ExitInfoRecord.SetTimeLeft(30);
  EXPECT_EQ(Run(+[] {
              PushLocalKeys(kAltC);
              DoorKeyPressed();  // the hot key: the chat runs inside this poll
              return 0;
            },
            {Caller("a"), Sysop(kAltC), Caller("b"), Sysop("\x1b")}),
            0);
  EXPECT_EQ(Session().ExitInfoRecord.TimeLeft(), 30);
  EXPECT_FALSE(ChatActive);
  EXPECT_FALSE(Session().TimeFrozen);
  const std::string out = SentToCaller();
  EXPECT_EQ(out.find("Sysop breaking in"), out.rfind("Sysop breaking in"));  // one chat only
}

TEST_F(ChatDispatcherTest, CarrierLostInChatEndsTheSession) {
  SetEmulation(Emulation::kPlain);
  EXPECT_EQ(Run(+[] {
              DoorChat();
              return 0;
            },
            {Caller("a")}),  // then the carrier drops
            1000);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
  EXPECT_FALSE(ChatActive);
}

TEST_F(ChatDispatcherTest, ShiftAtAltCGivesLineChatDespiteTheExternalProgram) {
  Session().BbsConfigRecord.SetExternalChatCmd("chat.sh");
  SetProgramRunner(+[](std::string_view, std::string_view) {
    ADD_FAILURE() << "the external chat ran";
    return ExecOutcome{true, {}};
  });
  SetShiftFlags(kShiftLeft | kShiftAlt);
  EXPECT_EQ(Run(+[] {
              DoorChat();
              return 0;
            },
            {Sysop("\x1b")}),
            0);
  EXPECT_NE(SentToCaller().find("Sysop breaking in for a chat:"), std::string::npos);
}

}  // namespace
