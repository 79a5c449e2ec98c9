/*
 * Converts single values of a board description into what the board's records need: numbers in a
 * range, CP437 text of limited length, paths with the board's directory filled in, and lists split
 * at bars. The functions share no state and can be called in any order.
 */
#include "board_values.h"

#include <algorithm>
#include <charconv>

#include "platform/cp437.h"

namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// "0x1F" gives 31; the prefix is skipped by hand because from_chars doesn't take it. A bare "0x"
// fails. value may be overwritten even when the result is false.
bool ParseBoardNumber(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const auto result = std::from_chars(first, text.data() + text.size(), value, hex ? 16 : 10);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         value >= low && value <= high;
}

bool BoardText(const std::string& utf8, std::size_t capacity, const std::string& what, std::string& out,
               std::string& error) {
  out = cp437::FromUtf8Runtime(utf8);
  // A "?" more than the input had means that a character was replaced in conversion.
  const auto marks = [](const std::string& s) { return std::count(s.begin(), s.end(), '?'); };
  if (marks(out) != marks(utf8)) {
    error = what + " has a character that code page 437 lacks";
    return false;
  }
  if (out.size() > capacity) {
    error = what + " longer than " + std::to_string(capacity) + " characters";
    return false;
  }
  return true;
}

std::string WithBoardDir(const std::string& value, const std::string& board_dos_dir) {
  std::string out = value;
  const std::string mark = "{board}";
  // Searching resumes behind the inserted text, so a directory that itself contains "{board}"
  // can't cause an endless loop.
  for (auto at = out.find(mark); at != std::string::npos; at = out.find(mark, at + board_dos_dir.size()))
    out.replace(at, mark.size(), board_dos_dir);
  return out;
}

// Empty fields keep their place: "a||b" gives three.
std::vector<std::string> BarFields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto bar = text.find('|', start);
    fields.push_back(Trim(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) return fields;
    start = bar + 1;
  }
}
