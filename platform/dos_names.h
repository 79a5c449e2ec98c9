// File names between DOS and Linux. A DOS name is code page 437 bytes; the Linux file
// system holds UTF-8. Every path the DOS layer (platform/dos.h) takes or gives is turned
// here, one component at a time, and nowhere else.
//
// DOS to host: ASCII stays itself; every other byte becomes the UTF-8 of its glyph
// ("ε" EEh, "Æ" 92h, "─" C4h; the control bytes 01h-1Fh and 7Fh as their screen symbols, so
// that no file name ever carries a raw control character). A NUL ends the name, as it ends
// the ASCIIZ name a DOS program hands to DOS.
// Host to DOS: each glyph back to its byte; a character the code page lacks, or a byte that
// is not UTF-8, becomes "?". Such a name still opens: a component that does not exist as
// written is matched against the DOS forms of the directory's names.
#pragma once

#include <string>
#include <string_view>

// One DOS name (or a whole DOS path: separators are ASCII and stay) in UTF-8.
std::string HostNameOf(std::string_view dos_name);
// One host name (or path) as DOS shows it.
std::string DosNameOf(std::string_view host_name);
