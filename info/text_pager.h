// The scrolling pager of the four lists: a window of 17 lines on rows 4 to 20 moved by
// Up, Down, PgUp and PgDn until Esc or Enter.
#pragma once

#include <span>
#include <string_view>

// The lines of one list, numbered from 1, each showing within 79 columns.
using PagerText = std::span<const std::string_view>;

// Draws the frame with the title and the key legend, the first page, then pages until Esc
// or Enter and closes the screen. With ansi set the lines go through the ANSI interpreter, on
// the first page and on every redraw alike, so that paging never shows a sequence as text.
void ShowTextPager(std::string_view title, PagerText text, bool ansi);
