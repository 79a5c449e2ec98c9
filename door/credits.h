// The closing credits: a highlight runs left to right over the title and the art credit,
// leaving each dark grey but for its last two characters (light grey, then white).
#pragma once

#include <string_view>

// The title that the door writes over its picture and the credits sweep over again.
inline constexpr std::string_view kDoorTitle = "Veldran - Coded By Dorvel";
inline constexpr int kTitleColumn = 24;
inline constexpr int kTitleRow = 6;

void CreditsSweep();
