// Centring: a written piece that starts with the code "`C:" is shown centred on the current
// row. The line is measured without its backtick codes and with the RemoteAccess data codes
// replaced by their data, up to its first line end.
#pragma once

#include <string_view>

#include "platform/bounded_text.h"

// The piece starts with "`C:" (either case).
bool StartsWithCentreCode(std::string_view piece);
// The visible length of a line for centring.
int CentringLength(const Text& line);
// The column at which a line of that length starts: 41 - length div 2, or 1 above 80.
int CentredColumn(int length);
// Moves the cursor to the column that centres the piece, on the current row.
void CentreLine(std::string_view piece);
