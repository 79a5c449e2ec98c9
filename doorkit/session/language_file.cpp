#include "doorkit/session/language_file.h"

#include <cstddef>
#include <string_view>

#include "doorkit/session/language_builtin.h"

namespace {

std::optional<std::uint16_t> WordAt(std::span<const std::uint8_t> file, std::size_t at) {
  if (at + 2 > file.size()) return std::nullopt;
  return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
}

std::uint16_t PositionOf(std::uint16_t entry) {
  return static_cast<std::uint16_t>(entry - entry / 256 + 1);
}

}  // namespace

std::uint16_t RalTextCount(std::span<const std::uint8_t> file) {
  return WordAt(file, 0).value_or(0);
}

std::optional<Text> RalText(std::span<const std::uint8_t> file, std::uint16_t n) {
  const std::uint16_t count = RalTextCount(file);
  if (n < 1 || n > count) return Text{};

  const std::optional<std::uint16_t> entry = WordAt(file, 2 * std::size_t{n});
  if (!entry) return std::nullopt;
  const std::size_t start = PositionOf(*entry);

  std::size_t length;
  if (n < count) {
    const std::optional<std::uint16_t> next = WordAt(file, 2 * std::size_t{n} + 2);
    if (!next) return std::nullopt;
    length = static_cast<std::uint8_t>(PositionOf(*next) - start - 1);
  } else {
    length = static_cast<std::uint8_t>(file.size() - start);
  }
  if (length == 0) return Text{};  // nothing to read, wherever it starts
  if (start + length > file.size()) return std::nullopt;

  Text text(std::string_view(reinterpret_cast<const char*>(file.data() + start), length));
  while (!text.empty() && (text[text.size() - 1] == 0x00 || text[text.size() - 1] == 0xFF))
    text.pop_back();
  return text;
}

Text LangTextFromRal(std::span<const std::uint8_t> file, std::uint16_t n) {
  const std::optional<Text> text = RalText(file, n);
  if (!text) return {};
  if (text->empty()) return BuiltinLangText(n);
  return *text;
}
