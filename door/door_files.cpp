#include "door/door_files.h"

#include <string>

#include "doorkit/door.h"
#include "platform/runtime.h"

namespace {

// The directory part of a DOS path, final "\" included ("" for a bare name).
std::string DirectoryPart(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

bool IsAbsolute(std::string_view dir) {
  if (!dir.empty() && dir[0] == '\\') return true;
  return dir.size() >= 3 && dir[1] == ':' && dir[2] == '\\';
}

// A relative directory is taken from the current one, as DOS expands it.
std::string Expand(const std::string& dir) {
  if (IsAbsolute(dir)) return dir;
  std::string current = GetCurrentDir();
  if (current.empty() || current.back() != '\\') current += '\\';
  return current + dir;
}

}  // namespace

Text ProgramDirectory() {
  if (const std::string data = DoorDataDir(); !data.empty()) return Text(data);
  return WithBackslash(Text(Expand(DirectoryPart(ParamStr(0)))));
}

bool ProgramFileExists(std::string_view program_dir, std::string_view name) {
  SearchRec found;
  return FindFirst(std::string(program_dir) + std::string(name), kAttrReadOnly | kAttrArchive,
                   found) == kDosOk;
}

Text LastCallersPath() { return Text(GetEnv("RA")) + "\\lastcall.bbs"; }
