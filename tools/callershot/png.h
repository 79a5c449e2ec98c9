// A PNG file of 8-bit RGB pixels (zlib does the compression and the checksums).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb holds width × height pixels of three bytes, row by row. False when it cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);
