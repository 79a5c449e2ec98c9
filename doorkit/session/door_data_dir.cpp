#include "doorkit/session/door_data_dir.h"

#include <cstring>

#include "doorkit/text/text_helpers.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace {

constexpr std::string_view kOption = "--data-dir";

std::string g_option_dir;  // from the command line; wins over the environment

// A DOS text of the directory: "/" as "\", relative ones from the current directory, a "\" at
// the end.
std::string AsDirectory(std::string dir) {
  for (char& c : dir)
    if (c == '/') c = '\\';
  const bool absolute = (!dir.empty() && dir[0] == '\\') || (dir.size() >= 2 && dir[1] == ':');
  if (!absolute) {
    std::string current = GetCurrentDir();
    if (current.empty() || current.back() != '\\') current += '\\';
    dir = current + dir;
  }
  if (dir.back() != '\\') dir += '\\';
  return dir;
}

}  // namespace

void TakeDataDirOption(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kOption.size() + 1) == std::string(kOption) + "=") {
      g_option_dir = std::string(arg.substr(kOption.size() + 1));
    } else if (arg == kOption && i + 1 < argc) {
      g_option_dir = argv[++i];
    } else {
      argv[kept++] = argv[i];
    }
  }
  for (int i = kept; i < argc; ++i) argv[i] = nullptr;
  argc = kept;
}

std::string DoorDataDir() {
  const std::string named = !g_option_dir.empty() ? g_option_dir : GetEnv("TUVO_DATA_DIR");
  return named.empty() ? std::string() : AsDirectory(named);
}

std::string DefaultLogDir() {
  if (std::string data = DoorDataDir(); !data.empty()) return data;
  // The program's directory as DOS gives it in parameter 0 (everything up to its last "\").
  const std::string program = ParamStr(0);
  const std::size_t last_backslash = program.rfind('\\');
  return last_backslash == std::string::npos ? std::string() : program.substr(0, last_backslash + 1);
}

void ResetDoorDataDir() { g_option_dir.clear(); }
