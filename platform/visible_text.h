// Text from outside (a caller's name, a drop file's field, an environment value) written
// where a control byte would act: a log the sysop reads on a terminal, a field a door later
// writes through its text device (where ^K X hangs up). Each control byte becomes caret
// notation, as `cat -v` shows it: ESC "^[", BEL "^G", ^K "^K", NUL "^@", DEL "^?". Every
// other byte, the code page's letters and glyphs included, stays as it is.
#pragma once

#include <string>
#include <string_view>

// True for the bytes that act instead of showing: 00h-1Fh and 7Fh.
constexpr bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The text with every control byte in its visible form.
std::string VisibleControlBytes(std::string_view text);
