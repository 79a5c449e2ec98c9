// The door kit's public operations (tuvo/door.h, the header installed for doors built outside
// this tree): the one header a door of this tree includes. Besides the kit's own operations
// it brings what a door builds on: the kit's text, number and date helpers, the image of the
// board's LASTCALL.BBS records, code page 437 literals and the DOS services (directory
// search, environment). The run time's files (platform/runtime.h) and the bounded text type
// are the only other headers a door includes (scripts/check-door-includes.sh holds it to that).
#pragma once

#include "doorkit/session/lastcall_image.h"
#include "doorkit/text/text_helpers.h"
#include "platform/bounded_text.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "tuvo/door.h"

