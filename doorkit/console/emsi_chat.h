// EMSI chat: the caller's terminal draws its own chat screen (switched on and off with the
// EMSI chat frames); the kit keeps the two halves on the sysop's screen only and sends the
// caller only what the sysop types.
#pragma once

// ESC (0), Ctrl-S from the sysop (1), or 2 when the caller's terminal did not enter chat.
int EmsiChat();
