// A terminal's screen as libvterm draws it from the bytes a program sent, read back as text.
#pragma once

#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace vterm_test {

// How the terminal takes bytes from 80h on.
enum class Input {
  kUtf8,   // a UTF-8 terminal
  kBytes,  // an 8-bit terminal (libvterm without UTF-8)
  kCp437,  // a CP437 terminal: each such byte is its glyph
};

class Screen {
 public:
  explicit Screen(Input input = Input::kUtf8, int rows = 25, int columns = 80)
      : input_(input), rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, input == Input::kBytes ? 0 : 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Screen() { vterm_free(vt_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void Clear() { vterm_screen_reset(screen_, 1); }
  void Feed(const char* bytes, std::size_t n) {
    if (input_ != Input::kCp437) {
      vterm_input_write(vt_, bytes, n);
      return;
    }
    std::string utf8;
    for (std::size_t i = 0; i < n; ++i) {
      const auto b = static_cast<std::uint8_t>(bytes[i]);
      utf8 += b < 0x80 ? std::string(1, bytes[i]) : cp437::GlyphUtf8(b);
    }
    vterm_input_write(vt_, utf8.data(), utf8.size());
  }
  // Row 1-based, UTF-8, without its trailing blanks.
  std::string Row(int row) const {
    std::string text(static_cast<std::size_t>(columns_) * 4, '\0');
    const VTermRect rect{row - 1, row, 0, columns_};
    text.resize(vterm_screen_get_text(screen_, text.data(), text.size(), rect));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  bool Shows(const std::string& text) const {
    for (int row = 1; row <= rows_; ++row)
      if (Row(row).find(text) != std::string::npos) return true;
    return false;
  }
  // The background colour of a cell (1-based row and column) as red, green and blue.
  std::uint32_t Background(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    VTermColor bg = cell.bg;
    vterm_screen_convert_color_to_rgb(screen_, &bg);
    return static_cast<std::uint32_t>(bg.rgb.red) << 16 | static_cast<std::uint32_t>(bg.rgb.green) << 8 | bg.rgb.blue;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= rows_; ++row) rows.push_back(Row(row));
    return rows;
  }

 private:
  Input input_;
  int rows_;
  int columns_;
  VTerm* vt_;
  VTermScreen* screen_;
};

}  // namespace vterm_test
