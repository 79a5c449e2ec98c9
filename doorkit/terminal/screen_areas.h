// Area operations on the local screen that the AVATAR commands and insert mode need:
// scrolling a rectangle, filling one from the cursor, inserting and deleting a character
// cell. Coordinates are 1-based columns and rows of the screen; the door's window starts
// at column 1, row 1, so they are also window coordinates.
#pragma once

#include <cstdint>

// Scrolls the rectangle up (up) or down by n rows; n = 0 clears it. Coordinates of 0 count
// as 1 and are cut to the screen and to the rows the door may use. A rectangle whose edges
// cross does nothing.
void ScrollArea(bool up, int n, int top, int left, int bottom, int right);
// Fills rows x cols cells from the cursor with ch in attr, cut at the right edge and at
// the last door row; the cursor stays. Sets TextAttr and RemoteAttr to attr.
void FillArea(std::uint8_t attr, std::uint8_t ch, int rows, int cols);
// Fill with blanks in attr without its blink bit.
void ClearArea(std::uint8_t attr, int rows, int cols);
// The cells from the cursor to column 80 move one cell right (column 80's content is
// lost); the cell at the cursor keeps its content until the next write.
void InsertCharCell();
// The cells right of the cursor move one cell left; column 80 becomes a blank in
// RemoteAttr.
void DeleteCharCell();
