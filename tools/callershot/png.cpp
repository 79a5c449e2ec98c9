/*
 * Builds a whole PNG file in memory and writes it in one go: the pixel rows are packed with zlib,
 * then wrapped with the header in chunks that each carry a length and a checksum.
 */
#include "png.h"

#include <zlib.h>

#include <fstream>

namespace {

// Most significant byte first, as PNG wants its numbers: 640 becomes 00 00 02 80.
void PutU32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Length, type, data, CRC of type and data (a PNG chunk, W3C PNG section 5.3).
void Chunk(std::string& out, const char* type, const std::string& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutU32(out, static_cast<std::uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  // Each row starts with its filter type, 0: none.
  std::string raw;
  const auto row_bytes = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<std::size_t>(y) * row_bytes, row_bytes);
  }
  // An upper bound for the buffer. compress2 replaces it with the true size, and the resize below
  // cuts off the unused tail, which would otherwise end up in the IDAT chunk.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(packed_size);

  std::string header;
  PutU32(header, static_cast<std::uint32_t>(width));
  PutU32(header, static_cast<std::uint32_t>(height));
  // The length is given because the literal holds zero bytes: without it the string would end
  // after the second byte.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
  std::string file = "\x89PNG\r\n\x1A\n";
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", packed);
  Chunk(file, "IEND", "");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << file;
  return static_cast<bool>(out);
}
