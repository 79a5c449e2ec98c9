// The real veldran's chat on Alt-C: the caller on a socket, the sysop in a pseudo-terminal,
// both drawn by libvterm. Split-screen and line chat for an ANSI caller, line chat and the
// capture log for a plain-ASCII caller; afterwards the caller's screen is what it was and the
// animation goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/door_session_files.h"
#include "support/program_run.h"
#include "support/remote_door_board.h"
#include "support/temp_dir.h"

namespace {

using pty_test::ProgramRun;
using vterm_test::Screen;

constexpr std::size_t kSysopNameAt = 1374;
constexpr std::size_t kUserAttrAt = 675;
constexpr std::size_t kScreenLengthAt = 723;
const std::string kAltC = "\x1B" "c";

class ChatE2eTest : public RemoteDoorBoard {
 protected:
  void SetUp() override {
    RemoteDoorBoard::SetUp();
    MakeFile("VELDRAN.ANS", "\x1b[1;37mDemo picture\r\n\x1b[0;33mSecond line \x1b[44m blue \x1b[0m\r\n");
    const std::string sysop = "Kari Sysop";
    config_[kSysopNameAt] = static_cast<char>(sysop.size());
    config_.replace(kSysopNameAt + 1, sysop.size(), sysop);
    MakeFile("CONFIG.RA", config_);
  }

  void WriteRecord(bool ansi) {
    record_ = door_files::ExitInfo("Remote Caller", 2400, 30);
    record_[kUserAttrAt] = ansi ? 0x08 : 0x00;
    record_[kScreenLengthAt] = 23;
    MakeFile("EXITINFO.BBS", record_);
  }

  ProgramRun& RunDoor(const ProgramRun::Step& step) {
    pty_test::RunOptions options;
    options.program = Path("veldran");
    options.env = {{"RA", dir_}};
    options.caller = pty_test::CallerLine::kFd;
    options.sysop_input = vterm_test::Input::kBytes;
    options.timeout = std::chrono::seconds(20);
    run_ = pty_test::RunProgram(options, step);
    return *run_;
  }

  static bool AtPrompt(const Screen& s) { return s.Row(23).find("press a key") != std::string::npos; }
  static bool BothShow(ProgramRun& door, int row, const std::string& text) {
    return door.Caller().Row(row).find(text) != std::string::npos &&
           door.Sysop().Row(row).find(text) != std::string::npos;
  }
  static std::vector<std::string> Lines1To22(const Screen& s) {
    std::vector<std::string> rows = s.Rows();
    return std::vector(rows.begin(), rows.begin() + 22);
  }

  // One turn of a conversation: once text shows on one side's screen or on both (and
  // also_text, when given), keys are typed on one side.
  enum class Side { kCaller, kSysop, kBoth };
  struct Turn {
    Side seen_on;
    std::string text;
    Side typed_on;
    std::string keys;
    std::string also_text = {};
  };
  // Runs the door through the turns in order; true when every turn was taken.
  bool RunTurns(const std::vector<Turn>& turns) {
    std::size_t next = 0;
    RunDoor([&](ProgramRun& door) {
      if (next == turns.size()) return;
      const Turn& turn = turns[next];
      const auto shows = [&turn](const Screen& screen) {
        return screen.Shows(turn.text) && (turn.also_text.empty() || screen.Shows(turn.also_text));
      };
      if (turn.seen_on != Side::kSysop && !shows(door.Caller())) return;
      if (turn.seen_on != Side::kCaller && !shows(door.Sysop())) return;
      if (turn.typed_on == Side::kCaller)
        door.CallerTypes(turn.keys);
      else
        door.SysopTypes(turn.keys);
      ++next;
    });
    return next == turns.size();
  }

  std::unique_ptr<ProgramRun> run_;
};

TEST_F(ChatE2eTest, SplitScreenThenLineChatForAnAnsiCallerAndTheScreenComesBack) {
  WriteRecord(true);
  enum class Stage { kPicture, kSplit, kSysopTyped, kCallerTyped, kLine, kBack, kAnimating, kDone } stage =
      Stage::kPicture;
  std::string frame_after;
  std::vector<std::string> before, before_sysop;
  std::vector<std::string> split_caller, split_sysop;
  const ProgramRun& run = RunDoor([&](ProgramRun& door) {
    switch (stage) {
      case Stage::kPicture:
        if (!AtPrompt(door.Caller()) || !AtPrompt(door.Sysop())) return;
        before = Lines1To22(door.Caller());
        before_sysop = Lines1To22(door.Sysop());
        door.SysopTypes(kAltC);
        stage = Stage::kSplit;
        return;
      case Stage::kSplit:
        if (!BothShow(door, 1, "Kari Sysop") || !BothShow(door, 12, "Remote Caller")) return;
        door.SysopTypes("hello caller");
        stage = Stage::kSysopTyped;
        return;
      case Stage::kSysopTyped:
        if (!BothShow(door, 2, "hello caller")) return;
        door.CallerTypes("hi sysop");
        stage = Stage::kCallerTyped;
        return;
      case Stage::kCallerTyped:
        if (!BothShow(door, 13, "hi sysop")) return;
        split_caller = door.Caller().Rows();
        split_sysop = door.Sysop().Rows();
        door.SysopTypes("\x13");  // Ctrl-S: line chat
        stage = Stage::kLine;
        return;
      case Stage::kLine:
        if (!door.Sysop().Shows("Press ^A for capture")) return;
        door.SysopTypes("\x1B");
        stage = Stage::kBack;
        return;
      case Stage::kBack:
        if (!AtPrompt(door.Caller()) || !AtPrompt(door.Sysop()) || !door.Caller().Shows("Demo picture")) return;
        EXPECT_EQ(Lines1To22(door.Caller()), before);
        {
          // The sysop's screen too, but for row 4: libvterm takes the line chat's "■" hint
          // there as two columns wide, so its last character stays on that terminal.
          std::vector<std::string> sysop = Lines1To22(door.Sysop()), kept = before_sysop;
          sysop.erase(sysop.begin() + 3);
          kept.erase(kept.begin() + 3);
          EXPECT_EQ(sysop, kept);
        }
        frame_after = door.Caller().Row(23);
        stage = Stage::kAnimating;
        return;
      case Stage::kAnimating:  // the next frame of the prompt: the animation goes on
        if (door.Caller().Row(23) == frame_after || !AtPrompt(door.Caller())) return;
        door.CallerTypes(" ");
        stage = Stage::kDone;
        return;
      case Stage::kDone: return;
    }
  });
  ASSERT_EQ(stage, Stage::kDone);
  EXPECT_EQ(run.Status(), 0);
  // Each side typed into its own half, on both screens; nothing of the line chat's hint
  // reached the caller.
  EXPECT_EQ(split_caller[1], "hello caller");
  EXPECT_EQ(split_sysop[1], "hello caller");
  EXPECT_EQ(split_caller[12], "hi sysop");
  EXPECT_EQ(split_sysop[12], "hi sysop");
  EXPECT_EQ(run.Received().find("Press ^A"), std::string::npos);
  EXPECT_EQ(door_files::TimeLeftOf(FileBytes("EXITINFO.BBS")), 30u);
}

TEST_F(ChatE2eTest, LineChatForAPlainCallerWithTheCaptureLog) {
  WriteRecord(false);
  // A plain caller's picture scrolls as it comes: the prompt is below it.
  const bool all_turns = RunTurns({
      {Side::kBoth, "press a key", Side::kSysop, kAltC},
      {Side::kSysop, "Press ^A for capture", Side::kSysop, "\x01"},
      {Side::kSysop, "Logfilename:", Side::kSysop, "  chat.log \r"},
      {Side::kSysop, "Logfile created.", Side::kSysop, "hello caller\r"},
      {Side::kCaller, "hello caller", Side::kCaller, "hi sysop`a1:\x0BX\r"},
      {Side::kSysop, "hi sysopa1:X", Side::kSysop, "bye\x01"},
      {Side::kSysop, "Logfile closed.", Side::kSysop, "\x1B"},
      {Side::kSysop, "Demo picture", Side::kCaller, " ", "press a key"},
  });
  const ProgramRun& run = *run_;
  ASSERT_TRUE(all_turns);
  EXPECT_EQ(run.Status(), 0);
  const std::string log = FileBytes("chat.log");
  const std::regex header(
      "\r\n\xFE Logfile opened at [0-2][0-9]:[0-5][0-9]:[0-5][0-9] on [0-3][0-9]-[A-Z][a-z][a-z]-[0-9][0-9]\r\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, header, std::regex_constants::match_continuous)) << log;
  EXPECT_EQ(log.substr(m.length()), "\xFE Chatting with user: Remote Caller\r\n" + std::string(79, '\xC4') +
                                        "\r\nhello caller\r\nhi sysopa1:X\r\nbye\r\n");
  const std::string& got = run.Received();
  EXPECT_EQ(got.find("Logfile"), std::string::npos);
  // From the chat on, a plain caller gets no sequences: the repaint's moves and colours
  // are not sent to it.
  ASSERT_NE(got.find("hello caller"), std::string::npos);
  EXPECT_EQ(got.find("\x1B[", got.find("hello caller")), std::string::npos);
  EXPECT_TRUE(FileBytes("TUVO.LOG").empty());
  EXPECT_EQ(door_files::TimeLeftOf(FileBytes("EXITINFO.BBS")), 30u);
}

// True once the animation has gone on after the chat: a frame after the repaint.
bool PromptAfterChat(const std::string& received) {
  const std::size_t end = received.find("Sysop chat mode ended");
  return end != std::string::npos && received.find("press a key", received.find("press a key", end) + 1) != std::string::npos;
}

// The background behind the picture's " blue " (the first blank of it).
std::uint32_t BlueOf(const Screen& s) {
  for (int row = 1; row <= 23; ++row)
    if (const std::size_t at = s.Row(row).find("Second line"); at != std::string::npos)
      return s.Background(row, static_cast<int>(at) + 13);
  return 0;
}

// After a chat with a plain caller the sysop's screen is what it was, colours too; the caller
// gets the screen again as text, without a move or a colour it could not follow.
TEST_F(ChatE2eTest, APlainCallersChatEndsWithBothScreensAsTheyWere) {
  WriteRecord(false);
  std::vector<std::string> sysop_before, sysop_after;
  std::uint32_t blue_before = 0, blue_after = 0;
  int step = 0;
  RunDoor([&](ProgramRun& door) {
    if (step == 0 && AtPrompt(door.Sysop()) && door.Caller().Shows("press a key")) {
      sysop_before = Lines1To22(door.Sysop());
      blue_before = BlueOf(door.Sysop());
      door.SysopTypes(kAltC);
      step = 1;
    } else if (step == 1 && door.Sysop().Shows("Press ^A for capture")) {
      door.SysopTypes("hello caller\r");
      step = 2;
    } else if (step == 2 && door.Caller().Shows("hello caller")) {
      door.CallerTypes("hi sysop\r");
      step = 3;
    } else if (step == 3 && door.Sysop().Shows("hi sysop")) {
      door.SysopTypes("\x1B");
      step = 4;
    } else if (step == 4 && PromptAfterChat(door.Received()) && !door.Sysop().Shows("hello caller")) {
      sysop_after = Lines1To22(door.Sysop());
      blue_after = BlueOf(door.Sysop());
      door.CallerTypes(" ");
      step = 5;
    }
  });
  ASSERT_EQ(step, 5);
  EXPECT_EQ(run_->Status(), 0);
  EXPECT_EQ(sysop_after, sysop_before);
  EXPECT_EQ(blue_after, blue_before);
  EXPECT_NE(blue_before, 0u);  // black: the picture's blue is there to be compared
  // From the chat's end to the animation's next frame: the repaint, as text.
  const std::string& got = run_->Received();
  const std::size_t end = got.find("Sysop chat mode ended");
  ASSERT_NE(end, std::string::npos);
  const std::string repaint = got.substr(end, got.find("press a key", end) - end);
  EXPECT_NE(repaint.find("Second line  blue"), std::string::npos) << repaint;
  EXPECT_EQ(repaint.find_first_of("\x1B\x16\b"), std::string::npos) << repaint;
}


// How many frames of the prompt the caller got from offset on.
int FramesAfter(const std::string& received, std::size_t offset) {
  int frames = 0;
  for (std::size_t at = received.find("press a key", offset); at != std::string::npos;
       at = received.find("press a key", at + 1))
    ++frames;
  return frames;
}

// A sysop's picture of 24 lines with the status area shown: the sysop's window of 23 lines
// does not hold what the caller's terminal shows, and after the chat the caller's rows are
// the ones it had before, not the sysop's.
TEST_F(ChatE2eTest, TheCallersRowsBelowTheSysopsWindowComeBackAfterAChat) {
  std::string picture;
  for (int line = 1; line <= 24; ++line) {
    picture += "\x1b[0;3" + std::to_string(line % 7 + 1) + "mPicture line " + std::to_string(line);
    if (line < 24) picture += "\r\n";
  }
  MakeFile("VELDRAN.ANS", picture);
  WriteRecord(true);
  std::vector<std::string> before, after;
  int step = 0;
  std::size_t chat_end = 0;  // the caller's bytes up to the sysop's Esc
  RunDoor([&](ProgramRun& door) {
    if (step == 0 && AtPrompt(door.Sysop()) && door.Caller().Shows("press a key")) {
      before = door.Caller().Rows();
      door.SysopTypes(kAltC);
      step = 1;
    } else if (step == 1 && door.Sysop().Shows("Kari Sysop")) {
      chat_end = door.Received().size();
      door.SysopTypes("\x1B");
      step = 2;
    } else if (step == 2 && FramesAfter(door.Received(), chat_end) >= 2) {
      after = door.Caller().Rows();
      door.CallerTypes(" ");
      step = 3;
    }
  });
  ASSERT_EQ(step, 3);
  EXPECT_EQ(run_->Status(), 0);
  // Row 23 is the prompt's, which goes on moving.
  before.erase(before.begin() + 22);
  after.erase(after.begin() + 22);
  EXPECT_EQ(after, before);
}

}  // namespace
