// The key hint under the menu frame flashes when its key is used.
#pragma once

enum class KeyHint { Down, Up, Enter };

// Down and Up flash their arrow glyph 7, 15, 7 and leave it in 8; Enter flashes "[ENTER]"
// 7, 15 and then closes the screen.
void FlashKeyHint(KeyHint hint);
