// Values of the board description's statements as the board's files hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A decimal number, or hexadecimal after "0x", within [low, high].
bool ParseBoardNumber(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value);

// UTF-8 text in code page 437, within capacity characters; what names it in the error.
bool BoardText(const std::string& utf8, std::size_t capacity, const std::string& what, std::string& out,
               std::string& error);

// "{board}" replaced by the board directory's DOS path (ending in "\").
std::string WithBoardDir(const std::string& value, const std::string& board_dos_dir);

// The statement's fields between "|" bars, trimmed.
std::vector<std::string> BarFields(const std::string& text);
