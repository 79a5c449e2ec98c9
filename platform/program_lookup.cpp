#include "platform/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HasDirectoryPart(std::string_view program) {
  if (program.find_first_of("\\/") != std::string_view::npos) return true;
  return program.size() >= 2 && program[1] == ':';
}

// Empty when the file can be run, else the reason it cannot.
std::string WhyNotRunnable(const std::string& host_path) {
  struct stat st {};
  if (stat(host_path.c_str(), &st) != 0) return "not found";
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (access(host_path.c_str(), X_OK) != 0) return "not executable";
  return {};
}

// Relative to the current directory when it is not absolute: the program is run by the
// path it was found by, whatever it does with its own current directory.
std::string Absolute(std::string host_path) {
  if (host_path.starts_with('/')) return host_path;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return host_path;
  return std::string(cwd) + "/" + host_path;
}

ProgramLookup Checked(std::string host_path) {
  host_path = Absolute(std::move(host_path));
  std::string why = WhyNotRunnable(host_path);
  if (!why.empty()) return {{}, std::move(why)};
  return {std::move(host_path), {}};
}

}  // namespace

ProgramLookup FindProgram(std::string_view program) {
  if (program.empty()) return {{}, "no program named"};
  if (HasDirectoryPart(program)) return Checked(HostPath(program));

  ProgramLookup here = Checked(HostPath(program));
  if (!here.host_path.empty()) return here;
  // A file here that cannot run says more than "not found" from the search that follows.
  ProgramLookup best = here;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty()) continue;  // an empty entry would mean the current directory again
    ProgramLookup found = Checked(dir + "/" + std::string(program));
    if (!found.host_path.empty()) return found;
    if (best.failure == "not found") best = found;
  }
  return best;
}

std::vector<std::string> SplitParameters(std::string_view parameters) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < parameters.size()) {
    while (i < parameters.size() && IsBlank(parameters[i])) ++i;
    const std::size_t start = i;
    while (i < parameters.size() && !IsBlank(parameters[i])) ++i;
    if (i > start) arguments.emplace_back(parameters.substr(start, i - start));
  }
  return arguments;
}
