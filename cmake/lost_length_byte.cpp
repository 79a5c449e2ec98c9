// Runs at configure time: exits non-zero when the compiler loses a byte stored into a local
// file image. GCC 12's scalar replacement of aggregates (-ftree-sra) at -O2 does: the second
// string's length byte, written before the string's bytes, reads back as 0.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Image {
  void SetStr(std::size_t at, std::size_t capacity, std::string_view text) {
    const std::size_t len = text.size() < capacity ? text.size() : capacity;
    bytes[at] = static_cast<std::uint8_t>(len);
    for (std::size_t i = 0; i < len; ++i) bytes[at + 1 + i] = static_cast<std::uint8_t>(text[i]);
  }
  std::array<std::uint8_t, 466> bytes{};
};

__attribute__((noinline)) std::string Record(std::string_view name, std::string_view path) {
  Image image;
  image.SetStr(0, 20, name);
  image.SetStr(22, 60, path);
  return std::string(reinterpret_cast<const char*>(image.bytes.data()), image.bytes.size());
}

int main() {
  const std::string r = Record("English", "ONE.RAL");
  return r[0] == 7 && r[1] == 'E' && r[22] == 7 && r[23] == 'O' ? 0 : 1;
}
