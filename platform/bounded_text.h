// The bounded text type lives with the kit's public headers, so that a door built against the
// installed kit and the kit itself share one definition; code page 437 literals convert to it.
#pragma once

#include "platform/cp437.h"
#include "tuvo/bounded_text.h"
