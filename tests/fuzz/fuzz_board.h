// A board directory for the fuzz targets of the session's file readers: made once per
// process, made the current directory, removed at the end. Each input is written into one of
// its files and the reader run as the whole program, so that its run-time errors and ends
// come back instead of ending the fuzzer.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "doorkit/session/language.h"
#include "doorkit/session/session.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "testing/test_clock.h"
#include "tests/fuzz/fuzz_kit.h"

namespace fuzz_board {

struct Board {
  std::filesystem::path dir;
  Board() {
    dir = std::filesystem::temp_directory_path() / ("tuvo_board_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    for (const char* name : {"RA", "DORNODE", "DORINFO"}) ::unsetenv(name);
    UseTestClock(2026, 3, 5, 9, 7, 2);  // pauses cost no time
  }
  ~Board() {
    std::error_code ignored;
    std::filesystem::current_path(dir.parent_path(), ignored);
    std::filesystem::remove_all(dir, ignored);
  }
};

inline const Board& TheBoard() {
  static const Board board;
  return board;
}

// A fresh session whose BbsDir is the board directory.
inline void FreshSession() {
  const Board& board = TheBoard();
  fuzz_kit::ResetKit();
  Session().BbsDir = Text(DosPathOf(board.dir.string()) + "\\");
}

inline void WriteBoardFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(TheBoard().dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void RemoveBoardFile(const std::string& name) {
  std::error_code ignored;
  std::filesystem::remove(TheBoard().dir / name, ignored);
}

// Runs operation as the program: true when it came back.
inline bool RunsThrough(void (*operation)()) { return fuzz_kit::RunsThrough(operation); }

inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace fuzz_board
