// A running remote session for the chat screens: the kit's session fixture with the sysop's
// name, the caller's name and keys of both sides delivered in turns.
#pragma once

#include <string>
#include <vector>

#include "doorkit/console/chat.h"
#include "doorkit/session/session.h"
#include "testing/key_turns.h"
#include "support/kit_session_fixture.h"

namespace chat_test {

using namespace kit_test;

inline const std::string kAltC("\0\x2e", 2);

inline KeyTurn Sysop(std::string keys) { return {true, std::move(keys)}; }
inline KeyTurn Caller(std::string keys) { return {false, std::move(keys)}; }

// The local screen's rows 1 to 25 (trailing blanks off) as a look at a turn took them.
inline std::vector<std::string>& Seen() {
  static std::vector<std::string> rows;
  return rows;
}
inline void LookAtScreen() {
  Seen().assign(26, "");
  for (int r = 1; r <= 25; ++r) Seen()[r] = device_test::ScreenRow(r);
}
// The sysop's ESC after a look at the screen.
inline KeyTurn LookThenEsc() { return {true, "\x1b", LookAtScreen}; }

class ChatTest : public KitSessionTest {
 protected:
  void SetUp() override {
    KitSessionTest::SetUp();
    Session().BbsConfigRecord.SetSysopName("Kari Sysop");
    Session().ExitInfoRecord.SetUserName("Ola Nordmann");
    Session().ExitInfoRecord.SetScreenLength(23);
    Session().ChatStartText = "Sysop breaking in for a chat:";
    Session().ChatEndText = "Sysop chat mode ended";
  }

  // Runs a chat screen with the keys given in turns; its result, or 1000 + the errorlevel
  // when the program ended inside it.
  static int Run(int (*screen)(), std::vector<KeyTurn> turns) {
    UseKeyTurns(std::move(turns));
    screen_ = screen;
    result_ = -1;
    const int code = RunProgramFlow(+[] {
      result_ = screen_();
      Halt(0x7F);
    });
    return code == 0x7F ? result_ : 1000 + code;
  }

  static inline int (*screen_)() = nullptr;
  static inline int result_ = -1;
};

}  // namespace chat_test
