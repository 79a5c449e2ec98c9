// The visible form of text that came from outside (a caller's name, a drop-file field, what
// a peer sent) for a UTF-8 terminal or a log: printable text stays as it is; every byte a
// terminal would act on (C0 controls, DEL, the C1 controls U+0080-U+009F) and every byte
// that is not part of well-formed UTF-8 is shown as \xHH. So no escape sequence, BEL or CR
// in such a text can act on the sysop's terminal or break a line of a log.
#pragma once

#include <string>
#include <string_view>

std::string VisibleText(std::string_view text);
