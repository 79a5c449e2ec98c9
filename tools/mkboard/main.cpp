// mkboard <description> <board-dir>: writes a board directory from a readable description,
// so that the door can be tried and tested where no BBS is at hand; whole or not at all.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "board_description.h"
#include "board_staging.h"
#include "dorinfo_writer.h"
#include "exitinfo_writer.h"
#include "language_writer.h"
#include "lastcall_writer.h"
#include "limits_writer.h"
#include "platform/dos.h"
#include "platform/info_options.h"
#include "raconfig_writer.h"
#include "shared_files_writer.h"
#include "useron_writer.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, without line end translation. An empty file counts as
// read and gives an empty string.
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

// The BBS's configuration, language, who-is-on and door information files, each when the
// description has a statement for it. "{board}" in paths is the board directory as DOS
// names it, so the files point into the board wherever it is written.
bool WriteBbsFiles(const BoardDescription& board, const fs::path& description_path,
                   const fs::path& board_dir, const fs::path& out_dir) {
  std::error_code ec;
  // The name comes from board_dir, not out_dir: the files are written in the staging directory but
  // must hold the path they will have once in place. The ending backslash is what WithBoardDir
  // expects.
  const std::string board_dos_dir = DosPathOf(fs::absolute(board_dir, ec).lexically_normal().string()) + "\\";
  std::string error;
  std::string bytes;
  // The builder runs while the arguments of this call are evaluated, so bytes and error already
  // hold its result here. Messages name board_dir, the place given on the command line, though the
  // write goes to out_dir.
  const auto write = [&](const char* name, bool ok) {
    if (!ok) {
      std::cerr << "mkboard: " << description_path.string() << ": " << error << "\n";
      return false;
    }
    if (!WriteWhole(out_dir / name, bytes)) {
      std::cerr << "mkboard: cannot write " << (board_dir / name) << "\n";
      return false;
    }
    return true;
  };
  // The && keeps the builder from running for a description without config fields, so no file is
  // made; the other conditions of this form below work the same way.
  if (!board.config.empty() && !write("CONFIG.RA", ConfigRaBytes(board.config, board_dos_dir, bytes, error)))
    return false;
  if (!board.modem.empty() && !write("MODEM.RA", ModemRaBytes(board.modem, bytes, error))) return false;
  if (!board.limits.empty() && !write("LIMITS.RA", LimitsRaBytes(board.limits, bytes, error))) return false;
  if (!board.languages.empty()) {
    std::vector<BoardLanguage> languages;
    for (const auto& f : board.languages) {
      if (f.size() < 2 || f.size() > 3) {
        error = "language needs name | .RAL path [| display directory]";
        // With false the call only prints error and returns false; nothing is written.
        return write("LANGUAGE.RA", false);
      }
      languages.push_back({f[0], f[1], f.size() == 3 ? f[2] : std::string()});
    }
    if (!write("LANGUAGE.RA", LanguageRaBytes(languages, board_dos_dir, bytes, error))) return false;
  }
  for (const auto& [file, source] : board.ral_files) {
    std::string text;
    // A relative source is looked up beside the description, whatever the current directory; an
    // absolute one is used as it stands.
    if (!ReadWhole(description_path.parent_path() / source, text)) {
      std::cerr << "mkboard: cannot read " << (description_path.parent_path() / source) << "\n";
      return false;
    }
    // Built apart from the write call so that the source's name can be put before the line number
    // in the message.
    const bool ok = RalBytes(text, bytes, error);
    if (!ok) error = source + ": " + error;
    if (!write(file.c_str(), ok)) return false;
  }
  if (!board.useron.empty() && !write("USERON.BBS", UserOnBytes(board.useron, bytes, error))) return false;
  if (!board.dorinfo.empty() && !write("DORINFO1.DEF", DorInfoBytes(board.dorinfo, bytes, error)))
    return false;
  // Only the first pagestat entry is used, as with msginfo and users below.
  if (!board.pagestat.empty() && !write("PAGESTAT.RA", PageStatBytes(board.pagestat[0], bytes, error)))
    return false;
  if (!board.msginfo.empty() && !write("MSGINFO.BBS", MsgInfoBytes(board.msginfo[0], bytes, error)))
    return false;
  if (!board.users.empty() && !write("USERS.BBS", UsersBytes(board.users[0], bytes, error))) return false;
  std::map<std::string, std::string> node_files;
  // Several messages can go to one file, so the contents are gathered by file name first. Without
  // messages the map stays empty and no file is written.
  const bool nodes_ok = NodeMessageFiles(board.node_messages, node_files, error);
  if (!nodes_ok) return write("NODE.RA", false);
  for (const auto& [name, contents] : node_files) {
    // The write helper takes its contents from bytes, not from an argument.
    bytes = contents;
    if (!write(name.c_str(), true)) return false;
  }
  return true;
}

// The whole board into out_dir; "{board}" and the messages name board_dir, where it goes.
bool WriteBoard(const BoardDescription& board, const fs::path& description_path, const fs::path& board_dir,
                const fs::path& out_dir) {
  // Written without a condition, so a description without callers still gives an empty
  // LASTCALL.BBS.
  if (!WriteWhole(out_dir / "LASTCALL.BBS", LastCallBytes(board.callers))) {
    std::cerr << "mkboard: cannot write " << (board_dir / "LASTCALL.BBS") << "\n";
    return false;
  }
  if (!WriteBbsFiles(board, description_path, board_dir, out_dir)) return false;
  if (!board.exitinfo.empty()) {
    std::string record, error;
    if (!ExitInfoBytes(board.exitinfo, record, error)) {
      std::cerr << "mkboard: " << description_path.string() << ": " << error << "\n";
      return false;
    }
    if (!WriteWhole(out_dir / "EXITINFO.BBS", record)) {
      std::cerr << "mkboard: cannot write " << (board_dir / "EXITINFO.BBS") << "\n";
      return false;
    }
  }
  std::error_code ec;
  // Without a door directory the door's files go beside the BBS files; create_directories accepts
  // a directory that already exists.
  const fs::path door_dir = board.door_dir.empty() ? out_dir : out_dir / board.door_dir;
  fs::create_directories(door_dir, ec);
  if (ec) {
    std::cerr << "mkboard: cannot create " << (board_dir / board.door_dir) << "\n";
    return false;
  }
  const fs::path source_dir = description_path.parent_path();
  for (const auto& name : board.door_files) {
    const fs::path from = source_dir / name;
    // Only the last part of the name is kept, so "bin/x.exe" arrives as x.exe. Copying comes last:
    // a door file with the name of a file already written there replaces it.
    fs::copy_file(from, door_dir / from.filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::cerr << "mkboard: cannot copy " << from << ": " << ec.message() << "\n";
      return false;
    }
  }
  return true;
}

constexpr std::string_view kUsage =
    "Usage: mkboard DESCRIPTION BOARD-DIR\n"
    "       mkboard --help | --version\n"
    "Writes a board directory from a readable description (see demo/board.txt):\n"
    "LASTCALL.BBS, EXITINFO.BBS, CONFIG.RA, MODEM.RA, LIMITS.RA, LANGUAGE.RA and .RAL\n"
    "files, USERON.BBS, DORINFO1.DEF and the door's own files, each when the\n"
    "description asks for it, so that the door can be tried where no BBS is at hand.\n"
    "The board is written whole or not at all: a description with an error leaves\n"
    "BOARD-DIR as it was.\n"
    "Exit status: 0 written, 1 an error in the description or in writing, 2 usage.\n";

}  // namespace

int main(int argc, char** argv) {
  // Comes before the argument count test, since --help alone would fail it.
  if (AnswerInfoOption(argc, argv, "mkboard", kUsage)) return 0;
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
  // Parsed before the staging directory is made, so a faulty description ends the run with nothing
  // to clean up.
  if (!ParseBoardDescription(text, board, error)) {
    std::cerr << "mkboard: " << description_path.string() << ": " << error << "\n";
    return 1;
  }
  const auto staging = MakeStagingDir(board_dir, error);
  if (!staging) {
    std::cerr << "mkboard: " << error << "\n";
    return 1;
  }
  // From here on, each failure must discard the staging directory before returning, or it would be
  // left behind.
  if (!WriteBoard(board, description_path, board_dir, *staging)) {
    DiscardStaging(*staging);
    return 1;
  }
  // Comes last, when the staging directory holds the complete board.
  if (!PutInPlace(*staging, board_dir, error)) {
    std::cerr << "mkboard: " << error << "\n";
    DiscardStaging(*staging);
    return 1;
  }
  return 0;
}
