#include "doorkit/session/language.h"

#include "doorkit/session/language_builtin.h"

// No language file is read yet: every text comes from the built-in English table, which
// stays the fall-back for numbers the caller's language file lacks or leaves empty.
Text DoorLangText(std::uint16_t n) { return BuiltinLangText(n); }
