/*
 * Reads the board description line by line into a BoardDescription, which the file writers then
 * turn into the board's files. ParseBoardDescription splits each line into a keyword and the rest
 * and lets the keyword pick the list the rest goes to. Caller statements are checked in full here,
 * with text converted to CP437 and numbers parsed; others mostly get a check of their form and
 * keep their values as UTF-8 text. The first fault ends the reading, and its message gets the line
 * number.
 */
#include "board_description.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "doorkit/session/lastcall_image.h"
#include "platform/cp437.h"

namespace {

// The carriage return counts as a blank, so a description with CR LF line ends reads the same.
std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Gives one field more than there are bars, empty ones included: "a||b" gives three fields and an
// empty text gives one.
std::vector<std::string> SplitFields(const std::string& s) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto bar = s.find('|', start);
    fields.push_back(Trimmed(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) return fields;
    start = bar + 1;
  }
}

// The whole text has to be the number, and the type of value sets the range: for a 16-bit speed
// both 70000 and -1 fail.
template <typename Int>
bool ParseNumber(const std::string& text, Int& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A string field of the record: CP437, within its capacity.
bool TextField(const std::string& utf8, std::size_t capacity, const char* what, std::string& out,
               std::string& error) {
  out = cp437::FromUtf8Runtime(utf8);
  const auto marks = [](const std::string& s) { return std::count(s.begin(), s.end(), '?'); };
  // The conversion is taken to put a question mark for a character it cannot map, so more marks
  // after it than before show a loss. A question mark the text had itself is in both counts and
  // passes.
  if (marks(out) != marks(utf8)) {
    error = std::string(what) + " has a character that code page 437 lacks";
    return false;
  }
  // Measured after the conversion, when a character is one byte; an accented letter that takes two
  // bytes in UTF-8 counts once.
  if (out.size() > capacity) {
    error = std::string(what) + " longer than " + std::to_string(capacity) + " characters";
    return false;
  }
  return true;
}

bool ParseCaller(const std::string& rest, LastCaller& caller, std::string& error) {
  const auto f = SplitFields(rest);
  if (f.size() != 6) {
    error = "caller needs six fields: name | location | count | time1 | time2 | speed";
    return false;
  }
  if (!TextField(f[0], kLastCallNameWidth, "name", caller.name, error) ||
      !TextField(f[1], kLastCallLocationWidth, "location", caller.location, error) ||
      !TextField(f[3], kLastCallTimeWidth, "time1", caller.time1, error) ||
      !TextField(f[4], kLastCallTimeWidth, "time2", caller.time2, error))
    return false;
  if (!ParseNumber(f[2], caller.count)) {
    error = "count is not a 32-bit number: " + f[2];
    return false;
  }
  if (f[5] == "local") {
    caller.speed = 0;
  } else if (!ParseNumber(f[5], caller.speed)) {
    error = "speed is not 0-65535 or local: " + f[5];
    return false;
  }
  return true;
}

}  // namespace

// Statements are added to board as they are read and it is not cleared first, so after false it
// still holds those before the faulty line.
bool ParseBoardDescription(const std::string& text, BoardDescription& board, std::string& error) {
  std::istringstream in(text);
  std::string line;
  // Blank lines and remarks are counted too, so the number in an error is the line's place in the
  // text.
  for (int number = 1; std::getline(in, line); ++number) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const auto space = line.find_first_of(" \t");
    const std::string keyword = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : Trimmed(line.substr(space));
    std::string what;
    bool ok = true;
    if (keyword == "caller") {
      LastCaller caller;
      ok = ParseCaller(rest, caller, what);
      if (ok) board.callers.push_back(caller);
    } else if (keyword == "door-dir") {
      ok = !rest.empty() && rest.find("..") == std::string::npos && rest[0] != '/';
      if (ok) board.door_dir = rest;
      else what = "door-dir needs a relative directory inside the board";
    } else if (keyword == "exitinfo") {
      const auto equals = rest.find('=');
      // Only the first equals sign splits, so "Field = a=b" has the value "a=b". The value may be
      // empty, the field name may not.
      ok = equals != std::string::npos && !Trimmed(rest.substr(0, equals)).empty();
      if (ok) board.exitinfo.emplace_back(Trimmed(rest.substr(0, equals)), Trimmed(rest.substr(equals + 1)));
      else what = "exitinfo needs <field> = <value>";
    } else if (keyword == "config" || keyword == "modem" || keyword == "dorinfo") {
      const auto equals = rest.find('=');
      ok = equals != std::string::npos && !Trimmed(rest.substr(0, equals)).empty();
      // The last list is the fallback: a keyword added to the condition above needs its own choice
      // here, or its statements land in dorinfo.
      auto& list = keyword == "config" ? board.config : keyword == "modem" ? board.modem : board.dorinfo;
      if (ok) list.emplace_back(Trimmed(rest.substr(0, equals)), Trimmed(rest.substr(equals + 1)));
      else what = keyword + " needs <field> = <value>";
    } else if (keyword == "limit" || keyword == "language" || keyword == "useron") {
      // The number of fields is left to the writers; UserOnBytes, for one, asks for two.
      ok = !rest.empty();
      auto& list = keyword == "limit" ? board.limits : keyword == "language" ? board.languages : board.useron;
      if (ok) list.push_back(SplitFields(rest));
      else what = keyword + " needs its fields";
    } else if (keyword == "pagestat" || keyword == "users") {
      auto& list = keyword == "pagestat" ? board.pagestat : board.users;
      ok = list.empty();
      if (ok) list.push_back(rest);
      else what = keyword + " may be given once";
    } else if (keyword == "node-message") {
      // The message text is everything after the first bar, bars and blanks included.
      const auto bar = rest.find('|');
      ok = bar != std::string::npos;
      if (ok) {
        std::string text = rest.substr(bar + 1);
        // Only one blank after the bar goes, so a text can still start with blanks of its own.
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        board.node_messages.push_back({Trimmed(rest.substr(0, bar)), text});
      } else {
        what = "node-message needs <line> | <text>";
      }
    } else if (keyword == "msginfo") {
      ok = !rest.empty();
      if (ok) board.msginfo.push_back(SplitFields(rest));
      else what = "msginfo needs its fields";
    } else if (keyword == "ral") {
      const auto f = SplitFields(rest);
      // Without a slash or two dots in its name, the file lands directly in the board directory.
      ok = f.size() == 2 && !f[0].empty() && !f[1].empty() && f[0].find('/') == std::string::npos &&
           f[0].find("..") == std::string::npos;
      if (ok) board.ral_files.emplace_back(f[0], f[1]);
      else what = "ral needs <file name in the board> | <source beside the description>";
    } else if (keyword == "door-file") {
      ok = !rest.empty();
      if (ok) board.door_files.push_back(rest);
      else what = "door-file needs a file name";
    } else {
      ok = false;
      what = "unknown statement: " + keyword;
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + what;
      return false;
    }
  }
  return true;
}
