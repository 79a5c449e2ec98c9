/*
 * Splits a drop file into numbered lines and turns single lines into trimmed text or bounded
 * numbers. FieldHeld builds on FieldNumber, which builds on TrimmedField.
 */
#include "doorkit/session/drop_file_fields.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::size_t kLineRoom = 255;
constexpr char kCtrlZ = 0x1A;

}  // namespace

std::vector<std::string> DropFileLines(std::string_view bytes, std::size_t count) {
  // Element 0 stays empty so that indexes match line numbers; lines the file lacks stay empty too.
  std::vector<std::string> lines(count + 1);
  std::size_t n = 1;
  for (std::size_t i = 0; i < bytes.size() && n <= count; ++i) {
    const char c = bytes[i];
    if (c == kCtrlZ) break;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ++n;
      continue;
    }
    // Characters past the limit are dropped but still scanned, so an overlong line does not shift
    // the numbering.
    if (lines[n].size() < kLineRoom) lines[n] += c;
  }
  return lines;
}

std::string_view TrimmedField(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<long long> FieldNumber(std::string_view text) {
  text = TrimmedField(text);
  // from_chars accepts a minus sign but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be a number: "38400 baud" gives none, as does a value too large for long
  // long.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

long long FieldHeld(std::string_view text, long long low, long long high, long long fallback) {
  // With bounds 0 and 65535, "70000" gives 65535 and "-5" gives 0; "abc" gives the fallback,
  // itself held within the bounds.
  return std::clamp(FieldNumber(text).value_or(fallback), low, high);
}
