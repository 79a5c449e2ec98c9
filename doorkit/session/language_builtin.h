// The kit's own English texts, one for each language text number the kit uses, for when the
// caller's language file has none.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"

// The built-in text of a number; empty for numbers without one.
Text BuiltinLangText(std::uint16_t number);
