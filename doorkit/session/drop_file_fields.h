// The fields of the line-by-line drop files of boards without RemoteAccess's files
// (DOOR32.SYS, DOOR.SYS): lines, trimmed texts and numbers, read alike for every such file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Lines 1 to count (index 0 unused, so a line's number is its index): a line ends at CR LF,
// LF or CR, the file at its end or at a Ctrl-Z; a line keeps at most 255 bytes. Lines the file
// does not have are empty.
std::vector<std::string> DropFileLines(std::string_view bytes, std::size_t count);

// text without the blanks and tabs around it.
std::string_view TrimmedField(std::string_view text);

// A decimal number (a leading "+" allowed), or nothing when the field is not one.
std::optional<long long> FieldNumber(std::string_view text);

// The field's number held within low and high; a blank or broken field gives fallback.
long long FieldHeld(std::string_view text, long long low, long long high, long long fallback);
