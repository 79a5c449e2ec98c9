// The info program's texts, compiled from info/content/*.txt by tools/textc: CP437 lines,
// each showing within 79 columns (the board list's first lines carry ANSI sequences).
#pragma once

#include <array>
#include <string_view>

extern const std::array<std::string_view, 17> kLogoLines;
extern const std::array<std::string_view, 26> kMemberList;
extern const std::array<std::string_view, 20> kBoardList;
extern const std::array<std::string_view, 124> kReleaseList;
extern const std::array<std::string_view, 24> kInformationPages;
// The group's contact e-mail address, shown under the form when the file is saved.
extern const std::array<std::string_view, 1> kContactAddress;
