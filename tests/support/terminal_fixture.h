// A running door session on the test doubles, for the output operations: the serial
// loopback (carrier on) records what reaches the caller, and a stand-in for the door's text device
// sends what a door writes along the output path (AVATAR filter, caller, local screen
// interpreter) and keeps a copy of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/console/default_hooks.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/remote_terminal.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "testing/clean_state_test.h"
#include "testing/serial_loopback.h"

namespace terminal_test {

inline constexpr std::size_t kStatusPageOffset = 2263;
inline constexpr std::size_t kUserAttrOffset = 675;

// What a door wrote through the standard output since the fixture started.
inline std::string& DeviceText() {
  static std::string text;
  return text;
}

inline int StandInDevice(TextRec& f) {
  const std::string piece(reinterpret_cast<const char*>(f.buffer.data()), f.buf_pos);
  f.buf_pos = 0;  // writes made while the piece is processed start a buffer of their own
  DeviceText() += piece;
  for (char c : piece) {
    const std::string s = FilterAvatar(static_cast<std::uint8_t>(c));
    SendRemote(s);
    for (char t : s) LocalAnsiWrite(static_cast<std::uint8_t>(t));
  }
  return 0;
}

// A write to the standard output, as a door makes it.
inline void WriteOut(std::string_view text) { TextWrite(StdOutput, text); }

// What reached the caller through the serial loopback since the last ForgetSent.
inline std::size_t& SentMark() {
  static std::size_t mark = 0;
  return mark;
}
inline std::string SentToCaller() { return LoopbackSent().substr(SentMark()); }
inline void ForgetSent() { SentMark() = LoopbackSent().size(); }

inline void SetStatusLine(bool shown) {
  Session().ExitInfoRecord.SetU8(kStatusPageOffset, shown ? 1 : 10);
  if (shown)
    LocalWindow(1, 1, 80, 23);
  else
    LocalWindow(1, 1, 80, 25);
}

inline void SetEmulation(Emulation e) {
  Session().AnsiOn = e == Emulation::kAnsi;
  Session().AvatarOn = e == Emulation::kAvatar;
}

// The local screen, the session and the output state as at program start.
class LocalOnlyTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    UseSerialLoopback();
    ForgetSent();
    DeviceText().clear();
  }
  };

// A remote ANSI session on COM1 that has taken over the screen, status line hidden.
class SessionTest : public LocalOnlyTest {
 protected:
  void SetUp() override {
    LocalOnlyTest::SetUp();
    Session().DoorActive = true;
    InstallConsoleHooks();  // as the door's start does
    Session().LocalSession = false;
    SetFossilPort(0);
    SetEmulation(Emulation::kAnsi);
    SetStatusLine(false);
    StdOutput.inout_func = StandInDevice;
    StdOutput.flush_func = StandInDevice;
  }
};

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

}  // namespace terminal_test
