// A running remote ANSI session with the door's text device, the serial loopback and the
// test clock, in a scratch directory that holds the log (TUVO.LOG). Ends of the program
// (Halt) are caught by running the steps as a program flow.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "doorkit/console/hot_keys.h"
#include "doorkit/terminal/time_watch.h"
#include "doorkit/door_start_end.h"
#include "doorkit/session/session.h"
#include "platform/clock.h"
#include "support/text_device_fixture.h"
#include "testing/test_clock.h"

namespace kit_test {

using namespace device_test;

class KitSessionTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    std::string tmpl = (std::filesystem::temp_directory_path() / "tuvo_kit.XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    saved_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    UseTestClock(2026, 12, 22, 12, 0, 0);
    ResetDoorStartEnd();
    InstallDefaultHotKeys();
    Session().BbsConfigRecord.SetLogFileName("TUVO.LOG");
    Session().ExitInfoRecord.SetTimeLeft(60);
    Session().ExitInfoRecord.SetStatusPage(1);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_cwd_);
    std::filesystem::remove_all(dir_);
    DeviceTest::TearDown();
  }

  // The log's lines (CR LF ends taken off).
  std::vector<std::string> LogLines() const {
    std::ifstream in(std::filesystem::path(dir_) / "TUVO.LOG", std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  // The text after "> DD-Mmm HH:MM:SS RAnn " of each line.
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> texts;
    for (const auto& line : LogLines()) texts.push_back(line.size() > 23 ? line.substr(23) : line);
    return texts;
  }

  // Polls once per tick for at most the given ticks, as a door that waits for a key with
  // nothing typed. Returns the exit code when the program ended, -1 when it did not.
  static int PollTicks(int ticks) {
    poll_ticks_ = ticks;
    ended_ = false;
    const int code = RunProgramFlow(+[] {
      for (int i = 0; i < poll_ticks_; ++i) {
        DoorKeyPressed();
        AdvanceTestClock(55);
      }
      DoorKeyPressed();
      Halt(-1);
    });
    return code == 0xFF ? -1 : code;
  }

  std::string dir_;
  std::filesystem::path saved_cwd_;
  static inline int poll_ticks_ = 0;
  static inline bool ended_ = false;
};

}  // namespace kit_test
