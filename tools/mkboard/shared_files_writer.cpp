/*
 * Builds the small files that need no field table, each from the words of its statements. Numbers
 * are range-checked and texts pass through BoardText before they go into the output, and a refused
 * value sets error and returns false.
 */
#include "shared_files_writer.h"

#include <cstdint>

#include "board_values.h"

namespace {

constexpr std::size_t kUserRecord = 1016;
constexpr std::int64_t kMostUsers = 10000;

// "{^A}" to "{^Z}" become the control bytes 01h to 1Ah.
std::string WithControlBytes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Anything that is not exactly this four-character form, such as "{^a}", is copied unchanged.
    if (text.compare(i, 2, "{^") == 0 && i + 3 < text.size() && text[i + 3] == '}' &&
        text[i + 2] >= 'A' && text[i + 2] <= 'Z') {
      out += static_cast<char>(text[i + 2] - 'A' + 1);
      // With the loop's own step this skips all four characters.
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

bool PageStatBytes(const std::string& text, std::string& bytes, std::string& error) {
  if (!BoardText(text, 255, "pagestat", bytes, error)) return false;
  bytes += "\r\n";
  return true;
}

bool NodeMessageFiles(const std::vector<std::vector<std::string>>& messages,
                      std::map<std::string, std::string>& files, std::string& error) {
  files.clear();
  for (const std::vector<std::string>& m : messages) {
    std::int64_t line = 0;
    // Each message must come with two fields, the line and the text.
    if (!ParseBoardNumber(m[0], 1, 255, line)) {
      error = "node-message line is not 1-255: " + m[0];
      return false;
    }
    std::string text;
    // Replaced before the limit is applied, so "{^A}" counts as one character, not four.
    if (!BoardText(WithControlBytes(m[1]), 255, "node-message text", text, error)) return false;
    // Messages for one line are joined in the order given.
    files["NODE" + std::to_string(line) + ".RA"] += text + "\r\n";
  }
  return true;
}

bool MsgInfoBytes(const std::vector<std::string>& words, std::string& bytes, std::string& error) {
  if (words.size() != 3) {
    error = "msginfo needs lowest | highest | total";
    return false;
  }
  bytes.clear();
  for (const std::string& w : words) {
    std::int64_t value = 0;
    if (!ParseBoardNumber(w, 0, 0xFFFF, value)) {
      error = "msginfo word is not 0-65535: " + w;
      return false;
    }
    // Low byte first: 300 becomes 2Ch 01h.
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
  }
  return true;
}

bool UsersBytes(const std::string& count, std::string& bytes, std::string& error) {
  std::int64_t n = 0;
  if (!ParseBoardNumber(count, 0, kMostUsers, n)) {
    error = "users is not 0-" + std::to_string(kMostUsers) + ": " + count;
    return false;
  }
  // Zero users give an empty file, the most 10,160,000 bytes.
  bytes.assign(static_cast<std::size_t>(n) * kUserRecord, '\0');
  return true;
}
