// A remote ANSI session with the door's text device installed behind the standard files,
// on the test doubles: the serial loopback records what reaches the caller, the local
// keyboard and the key queues hold the keys.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "doorkit/terminal/time_watch.h"
#include "doorkit/door.h"
#include "doorkit/terminal/abort_keys.h"
#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/terminal/door_device.h"
#include "doorkit/terminal/door_input.h"
#include "doorkit/terminal/key_queues.h"
#include "doorkit/terminal/ra_control_codes.h"
#include "platform/keyboard.h"
#include "support/terminal_fixture.h"

namespace device_test {

using namespace terminal_test;

// The session of terminal_test::SessionTest with the real device in place of its stand-in.
inline void StartDeviceSession() {
  // Ticks and idle time an earlier test counted must not run this session's clock down.
  ResetTimeWatch();
  ResetDoorInput();
  // The screen library's device first, as at program start, so that it is what is kept.
  AssignCrt(StdInput);
  TextReset(StdInput);
  AssignCrt(StdOutput);
  TextRewrite(StdOutput);
  ResetKeyboard();
  ResetKeyQueues();
  ResetAbortKeys();
  ResetBacktickCodes();
  ResetRaControlCodes();
  InstallDoorDevice();
  ForgetSent();
}

inline void StopDeviceSession() {
  ResetKeyboard();
  ResetKeyQueues();
  ResetAbortKeys();
  ResetBacktickCodes();
}

class DeviceTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StartDeviceSession();
  }
  void TearDown() override {
    StopDeviceSession();
    SessionTest::TearDown();
  }
};

// Row r of the local screen without its trailing blanks.
inline std::string ScreenRow(int r) {
  std::string row(RowText(r));
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

}  // namespace device_test
