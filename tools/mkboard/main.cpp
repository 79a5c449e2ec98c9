// mkboard <description> <board-dir>: writes a board directory from a readable description,
// so that the door can be tried and tested where no BBS is at hand.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "board_description.h"
#include "exitinfo_writer.h"
#include "lastcall_writer.h"

namespace fs = std::filesystem;

namespace {

bool ReadWhole(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

bool WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkboard <description> <board-dir>\n";
    return 2;
  }
  const fs::path description_path = argv[1];
  const fs::path board_dir = argv[2];
  std::string text;
  if (!ReadWhole(description_path, text)) {
    std::cerr << "mkboard: cannot read " << description_path << "\n";
    return 1;
  }
  BoardDescription board;
  std::string error;
  if (!ParseBoardDescription(text, board, error)) {
    std::cerr << "mkboard: " << description_path.string() << ": " << error << "\n";
    return 1;
  }
  std::error_code ec;
  fs::create_directories(board_dir, ec);
  if (ec || !WriteWhole(board_dir / "LASTCALL.BBS", LastCallBytes(board.callers))) {
    std::cerr << "mkboard: cannot write " << (board_dir / "LASTCALL.BBS") << "\n";
    return 1;
  }
  if (!board.exitinfo.empty()) {
    std::string record;
    if (!ExitInfoBytes(board.exitinfo, record, error)) {
      std::cerr << "mkboard: " << description_path.string() << ": " << error << "\n";
      return 1;
    }
    if (!WriteWhole(board_dir / "EXITINFO.BBS", record)) {
      std::cerr << "mkboard: cannot write " << (board_dir / "EXITINFO.BBS") << "\n";
      return 1;
    }
  }
  const fs::path door_dir = board.door_dir.empty() ? board_dir : board_dir / board.door_dir;
  fs::create_directories(door_dir, ec);
  if (ec) {
    std::cerr << "mkboard: cannot create " << door_dir << "\n";
    return 1;
  }
  const fs::path source_dir = description_path.parent_path();
  for (const auto& name : board.door_files) {
    const fs::path from = source_dir / name;
    fs::copy_file(from, door_dir / from.filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::cerr << "mkboard: cannot copy " << from << ": " << ec.message() << "\n";
      return 1;
    }
  }
  return 0;
}
