// The texts of a .RAL language file, read from the file's bytes.
//
// Layout (16-bit little-endian words, positions from the start of the file):
//   0        the number of texts N
//   2n       index entry e of text n, for n = 1 to N
//   …        the texts
// An entry e stands for the position p(e) = e - (e div 256) + 1, in 16-bit arithmetic.
// Text n starts at its entry's position and ends one byte before the position of text n + 1
// (that byte separates them); the last text runs to the end of the file. Lengths count
// modulo 256, and trailing 00h and FFh bytes do not belong to a text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/bounded_text.h"

// The byte position an index entry stands for.
std::uint16_t RalPosition(std::uint16_t entry);
// The length of a text that starts at start: up to the byte before next, the position of the
// following text, or for the last text to the end of a file of file_size bytes.
std::uint8_t RalLengthBefore(std::uint16_t start, std::uint16_t next);
std::uint8_t RalLengthToEnd(std::uint16_t start, std::uint64_t file_size);
// A text's bytes without its trailing 00h and FFh bytes.
Text RalTrimmed(std::string_view bytes);

// N, the number of texts; 0 for a file too short to hold it.
std::uint16_t RalTextCount(std::span<const std::uint8_t> file);

// Text n of the file; empty for n outside 1 to N. Nothing when a part of the text or of its
// index entries lies beyond the end of the file, as a read of it would fail.
std::optional<Text> RalText(std::span<const std::uint8_t> file, std::uint16_t n);

// Text n of the caller's language from the file's bytes: the file's text, or the built-in
// text when the file has none for n; empty when reading the file's text fails.
Text LangTextFromRal(std::span<const std::uint8_t> file, std::uint16_t n);
