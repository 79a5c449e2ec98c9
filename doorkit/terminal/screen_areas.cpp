/*
 * Changes rectangles and single cells of the local screen and sends nothing to the caller.
 * ScrollArea borrows the window and cursor and puts them back; the others write cells directly
 * from the cursor position, which they leave alone. Fills and scrolls stop at DoorLastRow, which
 * keeps the status line intact.
 */
#include "doorkit/terminal/screen_areas.h"

#include <algorithm>

#include "doorkit/session/session.h"
#include "doorkit/terminal/local_console.h"
#include "doorkit/terminal/remote_terminal.h"
#include "platform/screen.h"

void ScrollArea(bool up, int n, int top, int left, int bottom, int right) {
  const int last_row = DoorLastRow();
  top = std::clamp(top, 1, last_row);
  bottom = std::clamp(bottom, 1, last_row);
  left = std::clamp(left, 1, kScreenColumns);
  right = std::clamp(right, 1, kScreenColumns);
  if (top > bottom || left > right) return;  // the window would not take it

  LocalScreenState& screen = LocalScreen();
  // Copied before LocalWindow changes the window, for the restore at the end.
  const LocalScreenState kept = screen;
  LocalWindow(left, top, right, bottom);
  if (n == 0) {
    LocalClrScr();
  } else if (up) {
    // Window coordinates: rows 5 to 10 give row 6, the bottom one, where each line feed scrolls
    // the window.
    LocalGotoXY(1, bottom - top + 1);
    for (int i = 0; i < n; ++i) {
      LocalConsoleWrite('\r');
      LocalConsoleWrite('\n');
    }
  } else {
    LocalGotoXY(1, 1);
    for (int i = 0; i < n; ++i) LocalInsLine();
  }
  // Field by field, so that nothing but window and cursor is put back.
  screen.window_left = kept.window_left;
  screen.window_top = kept.window_top;
  screen.window_right = kept.window_right;
  screen.window_bottom = kept.window_bottom;
  screen.cursor_col = kept.cursor_col;
  screen.cursor_row = kept.cursor_row;
}

void FillArea(std::uint8_t attr, std::uint8_t ch, int rows, int cols) {
  TextAttr = attr;
  Session().RemoteAttr = attr;
  const LocalScreenState& screen = LocalScreenView();
  const int first_col = screen.cursor_col;  // 0-based
  const int first_row = screen.cursor_row;
  // Cursor column 78 with 5 columns gives min(83, 80) - 1 = 79, the last 0-based column.
  const int last_col = std::min(first_col + cols, kScreenColumns) - 1;
  const int last_row = std::min(first_row + rows, DoorLastRow()) - 1;
  for (int row = first_row; row <= last_row; ++row)
    for (int col = first_col; col <= last_col; ++col) PutCell(col, row, ch, attr);
}

void ClearArea(std::uint8_t attr, int rows, int cols) {
  FillArea(static_cast<std::uint8_t>(attr & 0x7F), ' ', rows, cols);
}

void InsertCharCell() {
  const LocalScreenState& screen = LocalScreenView();
  const int row = screen.cursor_row;
  // Runs from the right, so each cell is read before it is overwritten.
  for (int col = kScreenColumns - 1; col > screen.cursor_col; --col)
    PutCell(col, row, CellChar(col - 1, row), CellAttr(col - 1, row));
}

void DeleteCharCell() {
  const LocalScreenState& screen = LocalScreenView();
  const int row = screen.cursor_row;
  // Runs from the left for the same reason; the last column has no right neighbour and is blanked
  // afterwards.
  for (int col = screen.cursor_col; col < kScreenColumns - 1; ++col)
    PutCell(col, row, CellChar(col + 1, row), CellAttr(col + 1, row));
  PutCell(kScreenColumns - 1, row, ' ', Session().RemoteAttr);
}
