/*
 * Compares the first parameter, whole and case-sensitively, with two option texts and writes the
 * matching reply, leaving the exit to the caller.
 */
#include "platform/info_options.h"

#include <cstdio>
#include <string>

namespace {

void Print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushed here so the text survives an exit that skips stdio's cleanup.
  std::fflush(stdout);
}

}  // namespace

bool AnswerInfoOption(int argc, char** argv, std::string_view program, std::string_view help,
                      std::string_view version_note) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  if (first == "--help") {
    Print(help);
    return true;
  }
  if (first == "--version") {
    Print(std::string(program) + " " + std::string(kReleaseVersion) + "\n");
    // Written as given, so the note brings its own line end; the default empty one adds nothing.
    Print(version_note);
    return true;
  }
  return false;
}
