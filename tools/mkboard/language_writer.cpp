/*
 * Builds two kinds of file. Language entries become fixed-size records laid end to end, while a
 * text source is parsed into numbered texts, spread out so that gaps become empty texts, and
 * packed behind a count and an index of 16-bit entries. An entry is not the plain file position,
 * so each one is searched for with RalPosition.
 */
#include "language_writer.h"

#include <cstdint>
#include <map>
#include <sstream>

#include "board_values.h"
#include "doorkit/session/language_file.h"
#include "doorkit/session/language_record.h"

namespace {

constexpr std::size_t kMaxPosition = 65281;  // RalPosition(65535)

void PutWord(std::string& bytes, std::size_t at, std::uint16_t v) {
  bytes[at] = static_cast<char>(v & 0xFF);
  bytes[at + 1] = static_cast<char>(v >> 8);
}

// The smallest index entry that stands for the position.
std::uint16_t EntryFor(std::size_t position) {
  // This first guess can be one too high, since two entries may share a position: for 256 it gives
  // 256, and the loop down settles on 255, which also stands for 256.
  std::size_t e = position - 1 + (position - 1) / 255;
  // Position 65281 makes the guess 65536, one more than an entry can hold.
  if (e > 0xFFFF) e = 0xFFFF;
  while (e > 0 && RalPosition(static_cast<std::uint16_t>(e - 1)) >= position) --e;
  while (RalPosition(static_cast<std::uint16_t>(e)) < position) ++e;
  return static_cast<std::uint16_t>(e);
}

}  // namespace

bool LanguageRaBytes(const std::vector<BoardLanguage>& languages, const std::string& board_dos_dir,
                     std::string& bytes, std::string& error) {
  bytes.clear();
  for (const BoardLanguage& l : languages) {
    std::string name, ral, display;
    if (!BoardText(l.name, 20, "language name", name, error) ||
        !BoardText(WithBoardDir(l.ral_path, board_dos_dir), 60, ".RAL path", ral, error) ||
        !BoardText(WithBoardDir(l.display_dir, board_dos_dir), 60, "display directory", display, error))
      return false;
    LanguageRecordImage record;
    record.SetName(name);
    record.SetRalPath(ral);
    record.SetDisplayDir(display);
    bytes.append(reinterpret_cast<const char*>(record.data()), LanguageRecordImage::kSize);
  }
  return true;
}

bool RalBytesOf(const std::vector<std::string>& texts, std::string& bytes, std::string& error) {
  if (texts.size() > 0xFFFF) {
    error = "too many texts for a .RAL file";
    return false;
  }
  // The count and index take the first 2 + 2N bytes, so for "Yes" and "No" the texts start at 6
  // and 10.
  bytes.assign(2 + 2 * texts.size(), '\0');
  PutWord(bytes, 0, static_cast<std::uint16_t>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].size() > 255) {
      error = "text " + std::to_string(i + 1) + " longer than 255 characters";
      return false;
    }
    // No entry reaches beyond this position, and the search in EntryFor would not end for one that
    // does.
    if (bytes.size() > kMaxPosition) {
      error = "the texts do not fit the 16-bit index of a .RAL file";
      return false;
    }
    PutWord(bytes, 2 * (i + 1), EntryFor(bytes.size()));
    bytes += texts[i];
    if (i + 1 < texts.size()) bytes += '\0';
  }
  return true;
}

bool RalBytes(const std::string& source, std::string& bytes, std::string& error) {
  std::map<std::size_t, std::string> numbered;
  std::istringstream in(source);
  std::string line;
  for (int line_no = 1; std::getline(in, line); ++line_no) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto blank = line.find(' ');
    std::int64_t n = 0;
    std::string text;
    if (!ParseBoardNumber(line.substr(0, blank), 1, 65535, n) ||
        !BoardText(blank == std::string::npos ? std::string() : line.substr(blank + 1), 255,
                   "text " + line.substr(0, blank), text, error)) {
      // A bad number leaves error untouched, so an empty error means that case; the caller must
      // pass error in empty.
      if (error.empty()) error = "not \"<number> <text>\"";
      error = "line " + std::to_string(line_no) + ": " + error;
      return false;
    }
    numbered[static_cast<std::size_t>(n)] = text;
  }
  // The map is sorted, so its last key is the count: numbers 1 and 5 make five texts.
  std::vector<std::string> texts(numbered.empty() ? 0 : numbered.rbegin()->first);
  for (const auto& [n, text] : numbered) texts[n - 1] = text;
  return RalBytesOf(texts, bytes, error);
}
