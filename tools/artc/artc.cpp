// artc: compiles a text-cell picture (info/content/*.art) into a ScreenImage constant.
//
//   artc INPUT.art OUTPUT.cpp SYMBOL ROWS
//
// The picture has up to three layers, each a line "@chars", "@fg" or "@bg" followed by ROWS
// lines: the characters as UTF-8 glyphs of code page 437, then one hex digit per cell for
// the foreground (blank: 7) and for the background (blank: 0; 8-F set the blink bit). Lines
// shorter than 80 cells are filled with blanks; lines before the first layer are comments.
// Any fault (a glyph outside the code page, a line too long, a wrong number of rows, a bad
// digit) stops the build with the file, line and column.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

constexpr int kColumns = 80;

struct Layer {
  int first_line = 0;  // line number of the first row, for messages
  std::vector<std::string> rows;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  std::cerr << where << ": error: " << what << "\n";
  std::exit(1);
}

// Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) about `":" + std::string&&`.
std::string Where(const std::string& file, int line, int column = 0) {
  std::string where = file;
  where.append(":").append(std::to_string(line));
  if (column > 0) where.append(":").append(std::to_string(column));
  return where;
}

// The CP437 bytes of one character row, 80 cells.
std::vector<std::uint8_t> CharacterRow(const std::string& file, int line, const std::string& text) {
  std::vector<std::uint8_t> cells;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t cp = cp437::NextCodePoint(text, i);
    const int byte = cp == U'\t' ? -1 : cp437::ByteOf(cp);
    if (byte < 0 || (cp < 0x20 && cp != 0))
      Fail(Where(file, line, static_cast<int>(cells.size()) + 1), "glyph not in code page 437");
    cells.push_back(static_cast<std::uint8_t>(byte));
  }
  if (cells.size() > kColumns) Fail(Where(file, line, kColumns + 1), "row longer than 80 cells");
  cells.resize(kColumns, ' ');
  return cells;
}

std::vector<std::uint8_t> DigitRow(const std::string& file, int line, const std::string& text,
                                   std::uint8_t blank, std::uint8_t highest) {
  if (text.size() > kColumns) Fail(Where(file, line, kColumns + 1), "row longer than 80 cells");
  std::vector<std::uint8_t> cells(kColumns, blank);
  for (std::size_t c = 0; c < text.size(); ++c) {
    const char d = text[c];
    if (d == ' ') continue;
    int value = -1;
    if (d >= '0' && d <= '9') value = d - '0';
    if (d >= 'A' && d <= 'F') value = d - 'A' + 10;
    if (d >= 'a' && d <= 'f') value = d - 'a' + 10;
    if (value < 0 || value > highest)
      Fail(Where(file, line, static_cast<int>(c) + 1), std::string("bad colour digit '") + d + "'");
    cells[c] = static_cast<std::uint8_t>(value);
  }
  return cells;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: artc INPUT.art OUTPUT.cpp SYMBOL ROWS\n";
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  const std::string symbol = argv[3];
  const int rows = std::atoi(argv[4]);
  if (rows < 1 || rows > 25) Fail(input, "ROWS must be 1 to 25");

  std::ifstream in(input, std::ios::binary);
  if (!in) Fail(input, "cannot open");
  std::map<std::string, Layer> layers;
  Layer* current = nullptr;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text == "@chars" || text == "@fg" || text == "@bg") {
      if (layers.count(text) != 0) Fail(Where(input, line), "layer " + text + " given twice");
      current = &layers[text];
      current->first_line = line + 1;
      continue;
    }
    if (current == nullptr) continue;  // comment before the first layer
    if (static_cast<int>(current->rows.size()) == rows) {
      if (!text.empty()) Fail(Where(input, line), "more than " + std::to_string(rows) + " rows");
      continue;
    }
    current->rows.push_back(text);
  }
  if (layers.count("@chars") == 0) Fail(input, "no @chars layer");
  for (auto& [name, layer] : layers)
    if (static_cast<int>(layer.rows.size()) != rows)
      Fail(input, "layer " + name + " has " + std::to_string(layer.rows.size()) + " rows, not " +
                      std::to_string(rows));

  std::vector<std::uint8_t> image;
  for (int r = 0; r < rows; ++r) {
    const Layer& chars = layers["@chars"];
    const auto glyphs = CharacterRow(input, chars.first_line + r, chars.rows[static_cast<std::size_t>(r)]);
    std::vector<std::uint8_t> fg(kColumns, 7), bg(kColumns, 0);
    if (layers.count("@fg") != 0) {
      const Layer& l = layers["@fg"];
      fg = DigitRow(input, l.first_line + r, l.rows[static_cast<std::size_t>(r)], 7, 15);
    }
    if (layers.count("@bg") != 0) {
      const Layer& l = layers["@bg"];
      bg = DigitRow(input, l.first_line + r, l.rows[static_cast<std::size_t>(r)], 0, 15);
    }
    for (int c = 0; c < kColumns; ++c) {
      const auto b = bg[static_cast<std::size_t>(c)];
      image.push_back(glyphs[static_cast<std::size_t>(c)]);
      image.push_back(static_cast<std::uint8_t>(fg[static_cast<std::size_t>(c)] | (b & 7) << 4 | (b & 8) << 4));
    }
  }

  std::ostringstream out;
  out << "// Generated by artc from " << input << ": edit that file, not this one.\n"
      << "#include \"info/screen_image.h\"\n\n"
      << "const ScreenImage<" << rows << "> " << symbol << " = {\n";
  char hex[8];
  for (std::size_t i = 0; i < image.size(); ++i) {
    std::snprintf(hex, sizeof hex, "0x%02X,", image[i]);
    out << (i % 16 == 0 ? "    " : " ") << hex << (i % 16 == 15 ? "\n" : "");
  }
  out << "};\n";
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) Fail(output, "cannot write");
  return 0;
}
