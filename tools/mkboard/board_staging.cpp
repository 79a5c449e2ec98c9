#include "board_staging.h"

#include <stdlib.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The outermost parent directory MakeStagingDir had to create, if any.
fs::path g_created_parent;

fs::path BoardPath(const fs::path& board_dir) {
  fs::path normal = fs::absolute(board_dir).lexically_normal();
  if (normal.filename().empty()) normal = normal.parent_path();  // "board/" names board
  return normal;
}

// Moves every entry of from into to; directories that exist in both are merged.
bool MoveInto(const fs::path& from, const fs::path& to, std::error_code& ec) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
    const fs::path target = to / entry.path().filename();
    if (entry.is_directory(ec) && fs::is_directory(target, ec)) {
      if (!MoveInto(entry.path(), target, ec)) return false;
      continue;
    }
    fs::rename(entry.path(), target, ec);
    if (ec) return false;
  }
  return !ec;
}

}  // namespace

std::optional<fs::path> MakeStagingDir(const fs::path& board_dir, std::string& error) {
  const fs::path board = BoardPath(board_dir);
  const fs::path parent = board.parent_path();
  g_created_parent.clear();
  for (fs::path p = parent; !p.empty() && !fs::exists(p); p = p.parent_path()) g_created_parent = p;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) {
    error = "cannot create " + parent.string() + ": " + ec.message();
    return std::nullopt;
  }
  // Built piece by piece: GCC 12 at -O3 warns (-Wrestrict) about `"." + std::string&&`.
  std::string name = ".";
  name.append(board.filename().string()).append(".mkboard-XXXXXX");
  std::string pattern = (parent / name).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot create a directory in " + parent.string();
    return std::nullopt;
  }
  // mkdtemp makes it private; the board gets the modes any new directory gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(pattern.c_str(), 0777 & ~mask);
  return fs::path(pattern);
}

bool PutInPlace(const fs::path& staging, const fs::path& board_dir, std::string& error) {
  const fs::path board = BoardPath(board_dir);
  std::error_code ec;
  if (!fs::exists(board, ec)) {
    fs::rename(staging, board, ec);
  } else if (MoveInto(staging, board, ec)) {
    fs::remove_all(staging, ec);
  }
  if (ec) {
    error = "cannot put the board in place at " + board.string() + ": " + ec.message();
    return false;
  }
  return true;
}

void DiscardStaging(const fs::path& staging) {
  std::error_code ec;
  fs::remove_all(staging, ec);
  if (!g_created_parent.empty()) fs::remove_all(g_created_parent, ec);
}
