// The frame that the logo screen and the four lists share: dark grey lines on rows 1, 3, 21
// and 23, the title on row 2 and a text on row 22 in cyan, the body then in light grey.
#pragma once

#include <string_view>

// The body's rows: 4 to 20.
inline constexpr int kFrameBodyTop = 4;
inline constexpr int kFrameBodyRows = 17;

void DrawFrame(std::string_view title, std::string_view row22_text);
