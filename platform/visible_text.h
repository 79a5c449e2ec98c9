// Text from outside (a caller's name, a drop file's field, what a peer sent, an environment
// value) written where a control byte would act, in the two visible forms its readers need:
//
// - VisibleText, for a UTF-8 terminal (tuvo-console's listing and title, standard error):
//   printable text stays; every byte a terminal would act on (C0 controls, DEL, the C1
//   controls U+0080-U+009F) and every byte that is not part of well-formed UTF-8 is shown as
//   \xHH, so no escape sequence, BEL or CR can act on the sysop's terminal or break a line.
// - VisibleControlBytes, for code page 437 text (a log the sysop reads on a terminal, a field a
//   door later writes through its text device, where ^K X hangs up): each control byte becomes
//   caret notation, as `cat -v` shows it: ESC "^[", BEL "^G", ^K "^K", NUL "^@", DEL "^?".
//   Every other byte, the code page's letters and glyphs included, stays as it is.
#pragma once

#include <string>
#include <string_view>

// True for the bytes that act instead of showing: 00h-1Fh and 7Fh.
constexpr bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// UTF-8 text with every byte that acts, and every byte of malformed UTF-8, as \xHH.
std::string VisibleText(std::string_view text);

// Code page 437 text with every control byte in caret notation.
std::string VisibleControlBytes(std::string_view text);
