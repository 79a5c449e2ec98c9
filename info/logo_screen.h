// The logo screen: the group's logo in the frame, with two texts scrolling by turns across
// row 22 until Esc or Enter.
#pragma once

void ShowLogoScreen();
