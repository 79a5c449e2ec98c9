// A board for the door's tests: a temporary directory that is both the program directory
// (parameter 0 points at VELDRAN.EXE in it) and the RA directory, the local screen reset,
// the test clock, and no keys.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/door_session_files.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/last_callers.h"
#include "door/veldran.h"
#include "doorkit/terminal/time_watch.h"
#include "doorkit/door_start_end.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/door_input.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/key_queues.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/remote_terminal.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/wait.h"
#include "testing/test_clock.h"
#include "testing/scripted_keys.h"

namespace veldran_test {

// A key typed once the door's title stands on row 6, that is after the picture: a key that
// waits when the picture has been shown is taken by the display as its result.
inline std::string& KeyAfterTitle() {
  static std::string key;
  return key;
}
inline void TypeKeyOnceTitleShows() {
  if (KeyAfterTitle().empty() || RowText(6).find("Veldran - Coded By Dorvel") == std::string_view::npos) return;
  PushLocalKeys(KeyAfterTitle());
  KeyAfterTitle().clear();
}

// One LASTCALL.BBS record: the fields the door reads at their offsets, the rest zero.
struct RecordSpec {
  std::string name;
  std::string location;
  std::int32_t count = 1;
  std::string time1 = "10:00";
  std::string time2 = "10:30";
  std::uint16_t speed = 2400;
};

inline void PutString(std::string& record, std::size_t offset, const std::string& text) {
  record[offset] = static_cast<char>(text.size());
  record.replace(offset + 1, text.size(), text);
}

inline std::string RecordBytes(const RecordSpec& r) {
  std::string record(kLastCallRecordSize, '\0');
  PutString(record, 37, r.name.substr(0, 35));
  PutString(record, 73, r.location.substr(0, 25));
  record[99] = static_cast<char>(r.speed & 0xFF);
  record[100] = static_cast<char>(r.speed >> 8);
  for (int i = 0; i < 4; ++i)
    record[101 + static_cast<std::size_t>(i)] = static_cast<char>(static_cast<std::uint32_t>(r.count) >> (8 * i));
  PutString(record, 105, r.time1.substr(0, 5));
  PutString(record, 111, r.time2.substr(0, 5));
  return record;
}

inline LastCallRecord RecordOf(const std::string& bytes) { return LastCallImage::Of(bytes); }

// "Caller 07" and so on: records that can be told apart on screen.
inline std::string NumberedName(int n) {
  return std::string("Caller ") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10);
}

class VeldranBoard : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();  // the whole kit as at program start, whatever ran before
    ::setenv("RA", dir_.c_str(), 1);
    UseTestClock(2026, 12, 22, 21, 0, 0);
    // From the kit's reset state: an earlier test may have left a session running, or ticks
    // counted on another clock.
    ResetDoorSession();
    ResetTimeWatch();
    FreshBoard();
  }
  void TearDown() override {
    KeyAfterTitle().clear();
    ::unsetenv("RA");
    TempDirTest::TearDown();
  }

  // An empty board again (for tables of cases): the picture and a one-line prompt only.
  void FreshBoard() {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry);
    ResetLocalScreen();
    ResetKeyboard();
    ResetRunTime({ProgramPathInBoard()});
    WriteFile("VELDRAN.ANS", "picture");
    WriteFile("VELDRAN.PMT", "press a key\r\n");
    WriteFile("CONFIG.RA", door_files::ConfigRa());
    WriteFile("EXITINFO.BBS", door_files::ExitInfo());
  }

  std::string ProgramPathInBoard() const { return DosPathOf(dir_) + "\\VELDRAN.EXE"; }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  void RemoveFile(const std::string& name) const { std::filesystem::remove_all(Path(name)); }

  void WriteLastCallers(const std::vector<RecordSpec>& records) const {
    std::string bytes;
    for (const auto& r : records) bytes += RecordBytes(r);
    WriteFile("LASTCALL.BBS", bytes);
  }
  // Records "Caller 00" (oldest) to "Caller nn" (newest).
  void WriteNumberedCallers(int count) const {
    std::vector<RecordSpec> records;
    for (int n = 0; n < count; ++n) records.push_back({.name = NumberedName(n), .location = "Town"});
    WriteLastCallers(records);
  }

  // The key comes at the first wait after the title is drawn: in the animation's pause.
  static void TypeAfterTitle(const std::string& key) {
    KeyAfterTitle() = key;
    SetPresentHook(TypeKeyOnceTitleShows);
  }

  // The whole program with these parameters after parameter 0; its errorlevel.
  int RunDoor(std::vector<std::string> params = {}) const {
    params.insert(params.begin(), ProgramPathInBoard());
    ResetRunTime(params);
    ResetDoorStartEnd();
    ResetDoorSession();
    ResetFossil();
    RegisterDoorEnd();
    return RunProgramFlow(VeldranMain);
  }

  // The row's text from a column (1-based), n characters.
  static std::string TextAt(int column, int row, std::size_t n) {
    return std::string(RowText(row).substr(static_cast<std::size_t>(column - 1), n));
  }

  std::string BoardPath(const std::string& name) const { return DosPathOf(Path(name)); }
};

}  // namespace veldran_test
