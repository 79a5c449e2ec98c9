// The feed over a real pseudo-terminal whose reader is slow: later frames are skipped, never
// queued, and what the terminal ends up showing is exactly the last screen.
#include "platform/terminal_feed.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/vga.h"
#include "support/vterm_screen.h"
#include "testing/clean_state_test.h"

namespace {

constexpr PresenterTerminal kTrueColour{true, 80, 25};

class TerminalFeedTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    ResetVga();
    // O_NOCTTY on both ends: the test process must not take the terminal as its own, or
    // closing the master would send it SIGHUP.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    termios modes{};
    tcgetattr(slave_, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave_, TCSANOW, &modes);
    fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    feed_.fd = slave_;
    feed_.terminal = kTrueColour;
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
    ResetVga();
    CleanStateTest::TearDown();
  }

  // The slow reader: takes at most max_bytes of what the terminal was sent.
  void Read(std::size_t max_bytes) {
    char bytes[4096];
    while (max_bytes > 0) {
      const ssize_t n = read(master_, bytes, std::min(sizeof bytes, max_bytes));
      if (n <= 0) return;
      received_.append(bytes, static_cast<std::size_t>(n));
      max_bytes -= static_cast<std::size_t>(n);
    }
  }

  // Every cell in a colour of its own, so that each fade step redraws the whole screen.
  static ScreenFrame Pattern(char first_letter) {
    ScreenFrame frame;
    for (int cell = 0; cell < kScreenColumns * kScreenRows; ++cell) {
      frame.video[static_cast<std::size_t>(cell) * 2] = static_cast<std::uint8_t>(first_letter + cell % 26);
      frame.video[static_cast<std::size_t>(cell) * 2 + 1] = static_cast<std::uint8_t>(1 + cell % 15);
    }
    for (int i = 0; i < 16; ++i) frame.colours[static_cast<std::size_t>(i)] = TextColourRgb(i);
    frame.cursor_visible = false;
    return frame;
  }

  static ScreenFrame FadedBy(ScreenFrame frame, int steps) {
    for (DacColour& c : frame.colours) {
      for (std::uint8_t* component : {&c.r, &c.g, &c.b})
        *component = static_cast<std::uint8_t>(std::max(0, *component - steps));
    }
    return frame;
  }

  int master_ = -1, slave_ = -1;
  TerminalFeed feed_;
  std::string received_;
};

TEST_F(TerminalFeedTest, ASlowTerminalGetsFewerFramesNoQueueAndTheExactLastScreen) {
  const ScreenFrame menu = Pattern('a');
  PresenterShadow fresh;
  const std::size_t whole_screen = PresentDifferences(fresh, menu, kTrueColour).size();
  ASSERT_GT(whole_screen, 30000u);  // more than the terminal's buffer takes at once

  int frames_sent = 0;
  std::size_t most_waiting = 0;
  for (int step = 0; step <= 64; ++step) {  // the screen drawn, then a fade of 64 steps
    if (FeedPending(feed_)) {
      FeedFrame(feed_, FadedBy(menu, step));
      ++frames_sent;
    }
    most_waiting = std::max(most_waiting, feed_.pending.size() - feed_.sent);
    Read(1000);  // about 20 KB/s at 70 frames a second
  }
  EXPECT_LT(frames_sent, 10);
  EXPECT_LE(most_waiting, whole_screen);

  // The next screen: once the terminal has taken what was on its way, it gets the whole of it.
  const ScreenFrame next = Pattern('A');
  while (!FeedPending(feed_)) Read(4096);
  FeedFrame(feed_, next);
  while (!FeedPending(feed_)) Read(4096);
  Read(1 << 20);

  vterm_test::Screen terminal;
  terminal.Feed(received_.data(), received_.size());
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string expected;
    for (int col = 0; col < kScreenColumns; ++col)
      expected += static_cast<char>(next.video[static_cast<std::size_t>((row - 1) * kScreenColumns + col) * 2]);
    EXPECT_EQ(terminal.Row(row), expected) << row;
  }
  EXPECT_LT(received_.size(), 4 * whole_screen);  // not 65 screens' worth
}

TEST_F(TerminalFeedTest, AGoneTerminalStopsTheFeedWithoutAWait) {
  close(master_);
  master_ = -1;
  FeedBytes(feed_, "\x1B[H");
  FeedFrame(feed_, Pattern('a'));
  EXPECT_TRUE(feed_.failed);
  EXPECT_FALSE(FeedBusy(feed_));
  EXPECT_TRUE(FeedPending(feed_));
  EXPECT_FALSE(FlushFeed(feed_, 60000));  // at once: nothing more can go out
}

}  // namespace
