/*
 * Sets colour and position through the door before writing, since the byte takes both from them.
 */
#include "door/draw_char.h"

#include <string_view>

#include "doorkit/door.h"
#include "platform/runtime.h"

void DrawCharAt(std::uint8_t ch, int colour, int column, int row) {
  DoorTextColor(colour);
  DoorGotoXY(column, row);
  const char byte = static_cast<char>(ch);
  TextWrite(StdOutput, std::string_view(&byte, 1));
}
