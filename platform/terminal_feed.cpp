/*
 * Output collects in pending, and sent marks how far the terminal has got; both go back to empty
 * and zero once all is written or the terminal has failed. Frames are appended as differences from
 * shadow, other bytes as they are, and each addition is followed at once by an attempt to write.
 */
#include "platform/terminal_feed.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

// Of 1000 bytes the terminal may take 600 and then refuse: sent stays at 600, the result is false,
// and the next call resumes there. A failure drops the bytes and gives true, so that no caller
// waits for a dead terminal; failed tells the two apart.
[[gnu::hot]] bool FeedPending(TerminalFeed& feed) {
  while (!feed.failed && feed.sent < feed.pending.size()) {
    const ssize_t n = write(feed.fd, feed.pending.data() + feed.sent, feed.pending.size() - feed.sent);
    if (n > 0) {
      feed.sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return false;
    } else {
      feed.failed = true;
    }
  }
  feed.pending.clear();
  feed.sent = 0;
  return true;
}

bool FeedBusy(const TerminalFeed& feed) { return !feed.failed && feed.sent < feed.pending.size(); }

namespace {

// What a present added to pending since before goes out; a failed terminal gets nothing, its
// shadow having moved on all the same.
void SendPresented(TerminalFeed& feed, std::size_t before) {
  if (feed.failed) {
    feed.pending.resize(before);
    return;
  }
  if (feed.pending.size() != before) FeedPending(feed);
}

}  // namespace

void FeedFrame(TerminalFeed& feed, const ScreenFrame& frame) {
  const std::size_t before = feed.pending.size();
  AppendDifferences(feed.pending, feed.shadow, frame, feed.terminal);
  SendPresented(feed, before);
}

void FeedScreen(TerminalFeed& feed) {
  const std::size_t before = feed.pending.size();
  AppendScreenDifferences(feed.pending, feed.shadow, feed.terminal);
  SendPresented(feed, before);
}

void FeedBytes(TerminalFeed& feed, std::string_view bytes) {
  if (feed.failed || bytes.empty()) return;
  feed.pending.append(bytes);
  FeedPending(feed);
}

bool FlushFeed(TerminalFeed& feed, int timeout_ms) {
  // The real clock: this wait is on the terminal, whatever clock the program runs on.
  using Clock = std::chrono::steady_clock;
  // Fixed once, so repeated polls share one limit: with 500 ms given and 200 gone, the next poll
  // gets 300.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!FeedPending(feed)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{feed.fd, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
  return !feed.failed;
}
