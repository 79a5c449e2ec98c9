// A board in a fresh temporary directory for the session's file readers: the session, the run
// time and the local screen reset, the test clock on, the BBS's environment variables (RA,
// DORNODE, DORINFO, DOOR32, TUVO_FOSSIL) cleared and put back afterwards, and what reaches the standard output
// captured. Builders for the board's files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "doorkit/session/language.h"
#include "doorkit/session/session.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "support/temp_dir.h"
#include "testing/test_clock.h"

namespace board_test {

inline std::string& Output() {
  static std::string text;
  return text;
}

inline int CaptureOutput(TextRec& f) {
  Output().append(reinterpret_cast<const char*>(f.buffer.data()), f.buf_pos);
  f.buf_pos = 0;
  return 0;
}

// How an operation run as the whole program ended.
struct Outcome {
  bool returned;  // it came back; otherwise it ended the program
  int exit_code;
  bool run_error;
};

inline void (*&Operation())() {
  static void (*operation)() = nullptr;
  return operation;
}
inline bool& Returned() {
  static bool returned = false;
  return returned;
}
inline void RunOperation() {
  Operation()();
  Returned() = true;
}
inline Outcome RunAsProgram(void (*operation)()) {
  Operation() = operation;
  Returned() = false;
  const int code = RunProgramFlow(RunOperation);
  return {Returned(), code, ErrorAddrSet};
}

// ---- File builders ---------------------------------------------------------------------

inline std::string Word(std::uint16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The index entry that stands for a position of a .RAL file.
inline std::uint16_t RalEntryFor(std::size_t position) {
  for (std::uint32_t e = 0; e <= 0xFFFF; ++e)
    if (static_cast<std::uint16_t>(e - e / 256 + 1) == position)
      return static_cast<std::uint16_t>(e);
  ADD_FAILURE() << "no entry for position " << position;
  return 0;
}

// A .RAL file of these texts (text 1 first), each but the last followed by a 00h.
inline std::string RalBytes(const std::vector<std::string>& texts) {
  std::string file = Word(static_cast<std::uint16_t>(texts.size()));
  file.resize(2 + 2 * texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    file.replace(2 * (i + 1), 2, Word(RalEntryFor(file.size())));
    file += texts[i];
    if (i + 1 < texts.size()) file += '\0';
  }
  return file;
}

// A .RAL file with text n as given and every other number up to count empty.
inline std::string RalWith(std::size_t count, std::uint16_t n, const std::string& text) {
  std::vector<std::string> texts(count);
  texts[n - 1] = text;
  return RalBytes(texts);
}

inline std::string LanguageRecord(const std::string& name, const std::string& ral_path,
                                  const std::string& display_dir = {}) {
  LanguageRecordImage rec;
  rec.SetName(name);
  rec.SetRalPath(ral_path);
  rec.SetDisplayDir(display_dir);
  return std::string(reinterpret_cast<const char*>(rec.data()), rec.kSize);
}

inline std::string UserOnRecord(const std::string& name, std::uint8_t node) {
  std::string rec(214, '\0');
  rec[0] = static_cast<char>(name.size());
  rec.replace(1, name.size(), name);
  rec[72] = static_cast<char>(node);
  return rec;
}

template <typename Image>
std::string ImageBytes(const Image& image) {
  return std::string(reinterpret_cast<const char*>(image.data()), image.kSize);
}

// ---- The fixture -----------------------------------------------------------------------

class BoardTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    ResetDoorSession();
    ResetRunTime();
    ResetLocalScreen();
    UseTestClock(2026, 3, 5, 9, 7, 2);
    StdOutput = TextRec{};
    StdOutput.mode = kFmOutput;
    StdOutput.inout_func = CaptureOutput;
    StdOutput.flush_func = CaptureOutput;
    Output().clear();
  }

  void TearDown() override {
    CloseLanguage();
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        ::setenv(kVariables[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kVariables[i]);
      }
    }
    TempDirTest::TearDown();
  }

  static void SetEnv(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

  // The DOS text of a directory below the temporary one, with its final "\".
  std::string DosDir(const std::string& relative) const {
    return DosPathOf(Path(relative)) + "\\";
  }

 private:
  static constexpr const char* kVariables[] = {"RA", "DORNODE", "DORINFO", "DOOR32", "TUVO_FOSSIL", "LISTEN_PID", "LISTEN_FDS"};
  std::vector<std::optional<std::string>> saved_;
};

}  // namespace board_test
