/*
 * Picks one text out of a .RAL file held in memory. LangTextFromRal asks RalText, which turns two
 * neighbouring index entries into a start and a length, checks them against the file's size and
 * trims the bytes. Two outcomes stay apart on the way: an empty text leads to the built-in one, a
 * failed read does not.
 */
#include "doorkit/session/language_file.h"

#include <cstddef>
#include <string_view>

#include "doorkit/session/language_builtin.h"

namespace {

std::optional<std::uint16_t> WordAt(std::span<const std::uint8_t> file, std::size_t at) {
  if (at + 2 > file.size()) return std::nullopt;
  return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
}

}  // namespace

std::uint16_t RalPosition(std::uint16_t entry) {
  // Entry 255 gives 255 - 0 + 1 = 256 and entry 256 gives 256 - 1 + 1 = 256, so two entries can
  // stand for one position.
  return static_cast<std::uint16_t>(entry - entry / 256 + 1);
}

std::uint8_t RalLengthBefore(std::uint16_t start, std::uint16_t next) {
  // With start 100 and next 106 the text has 5 bytes. Equal positions give -1, which the cast
  // turns into 255.
  return static_cast<std::uint8_t>(next - start - 1);
}

std::uint8_t RalLengthToEnd(std::uint16_t start, std::uint64_t file_size) {
  return static_cast<std::uint8_t>(file_size - start);
}

Text RalTrimmed(std::string_view bytes) {
  Text text(bytes);
  while (!text.empty() && (text[text.size() - 1] == 0x00 || text[text.size() - 1] == 0xFF))
    text.pop_back();
  return text;
}

std::uint16_t RalTextCount(std::span<const std::uint8_t> file) {
  return WordAt(file, 0).value_or(0);
}

std::optional<Text> RalText(std::span<const std::uint8_t> file, std::uint16_t n) {
  const std::uint16_t count = RalTextCount(file);
  if (n < 1 || n > count) return Text{};

  // The product is formed in size_t, since twice a large n would not fit 16 bits.
  const std::optional<std::uint16_t> entry = WordAt(file, 2 * std::size_t{n});
  if (!entry) return std::nullopt;
  const std::uint16_t start = RalPosition(*entry);

  std::size_t length;
  if (n < count) {
    const std::optional<std::uint16_t> next = WordAt(file, 2 * std::size_t{n} + 2);
    if (!next) return std::nullopt;
    length = RalLengthBefore(start, RalPosition(*next));
  } else {
    length = RalLengthToEnd(start, file.size());
  }
  if (length == 0) return Text{};  // nothing to read, wherever it starts
  // This also catches a start beyond the end, where the length has wrapped: start 600 in a file of
  // 500 bytes gives length 156, and 756 is past the end.
  if (start + length > file.size()) return std::nullopt;

  return RalTrimmed(std::string_view(reinterpret_cast<const char*>(file.data() + start), length));
}

Text LangTextFromRal(std::span<const std::uint8_t> file, std::uint16_t n) {
  const std::optional<Text> text = RalText(file, n);
  if (!text) return {};
  if (text->empty()) return BuiltinLangText(n);
  return *text;
}
