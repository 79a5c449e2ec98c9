// The content built into the info program keeps the structure its screens rely on.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "info/application_form.h"
#include "info/content_texts.h"
#include "info/screen_image.h"
#include "platform/cp437.h"
#include "testing/clean_state_test.h"

namespace {

// A line as the screen shows it (ANSI sequences take no cells), padded to 80 columns.
std::string Shown(std::string_view line) {
  // Copies the line without its colour sequences: ESC[1;31mAb comes out as Ab and 78 blanks. The
  // final resize also cuts a longer line at 80, so callers can index any column from 1 to 80.
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1B' && i + 1 < line.size() && line[i + 1] == '[') {
      // Steps over ESC and the bracket; the loop then passes digits and semicolons and stops on
      // the final letter, which the ++i of the for loop skips.
      i += 2;
      while (i < line.size() && ((line[i] >= '0' && line[i] <= '9') || line[i] == ';')) ++i;
      continue;
    }
    out += line[i];
  }
  out.resize(80, ' ');
  return out;
}

// Column c (1-based) of a shown line.
char At(const std::string& shown, int c) { return shown[static_cast<std::size_t>(c - 1)]; }

// Both ends are included.
bool Blank(const std::string& shown, int from, int to) {
  for (int c = from; c <= to; ++c)
    if (At(shown, c) != ' ') return false;
  return true;
}

// Checks the word with its mirrored ornaments as one piece, so a wrong blank or dash between them
// fails too. The indent counts blanks: 9 to 12 of them put the heading's first character in
// columns 10 to 13.
void ExpectHeading(std::string_view line, const std::string& word, bool short_ornaments) {
  const std::string before =
      short_ornaments ? CP437("·∙─-───-─────-─> ").str() : CP437("·∙─-───-─────-───────-─> ").str();
  const std::string after =
      short_ornaments ? CP437(" <-─────-───-──∙·").str() : CP437(" <-───────-─────-───-──∙·").str();
  const std::string shown = Shown(line);
  const std::size_t indent = shown.find_first_not_of(' ');
  EXPECT_GE(indent, 9u) << word;
  EXPECT_LE(indent, 12u) << word;
  EXPECT_EQ(shown.substr(indent, before.size() + word.size() + after.size()), before + word + after);
}

void ExpectEmpty(std::span<const std::string_view> text, std::initializer_list<int> lines) {
  for (int n : lines) EXPECT_EQ(Shown(text[static_cast<std::size_t>(n - 1)]), std::string(80, ' ')) << "line " << n;
}

using ContentTest = CleanStateTest;

// A character in column 80 would send the cursor on to the next row by itself, and the line's own
// end would then leave a gap.
TEST_F(ContentTest, EveryListLineShowsWithin79Columns) {
  for (std::span<const std::string_view> text : {std::span<const std::string_view>(kMemberList),
                                                 std::span<const std::string_view>(kBoardList),
                                                 std::span<const std::string_view>(kReleaseList),
                                                 std::span<const std::string_view>(kInformationPages),
                                                 std::span<const std::string_view>(kLogoLines)})
    for (std::string_view line : text) EXPECT_EQ(At(Shown(line), 80), ' ') << line;
}

TEST_F(ContentTest, MemberListHasItsHeadingsAndColumns) {
  ExpectHeading(kMemberList[0], CP437("F0UNDεRS AND PRESIDENTS").str(), true);
  ExpectHeading(kMemberList[4], CP437("SεNi0RS").str(), false);
  ExpectHeading(kMemberList[9], CP437("MεMBεRS").str(), false);
  ExpectEmpty(kMemberList, {2, 4, 6, 9, 11});
  for (int n : {3, 7, 8}) EXPECT_NE(Shown(kMemberList[static_cast<std::size_t>(n - 1)]), std::string(80, ' '));
  for (int n = 12; n <= 26; ++n) {
    const std::string s = Shown(kMemberList[static_cast<std::size_t>(n - 1)]);
    // A line blank up to column 42 carries only a further role, starting at column 43, for the
    // member named above it.
    const bool role_only = Blank(s, 1, 42);
    if (!role_only) {
      EXPECT_NE(At(s, 39), ' ') << "line " << n;
      // Offset 39 is column 40, so the separator fills columns 40 to 42 between the name and the
      // role.
      EXPECT_EQ(s.substr(39, 3), " \xFA ") << "line " << n;
    }
    EXPECT_NE(At(s, 43), ' ') << "line " << n;
  }
  // A role alone on the first line would have no member above it to belong to.
  EXPECT_FALSE(Blank(Shown(kMemberList[11]), 1, 42));  // the first line names a member
}

TEST_F(ContentTest, BoardListHasItsColumnsAndTheNoteOnLocalTime) {
  const std::string heading = Shown(kBoardList[0]);
  ExpectHeading(kBoardList[0], CP437("MεMBεR B0ÆRDS").str(), false);
  EXPECT_NE(std::string(kBoardList[0]).find('\x1B'), std::string::npos);  // the first page is coloured
  ExpectEmpty(kBoardList, {2, 18});
  const std::string places[] = {CP437("DiST SiTε").str(), CP437("MεMBεR B0ÆRD").str()};
  for (int n = 3; n <= 17; ++n) {
    const std::string s = Shown(kBoardList[static_cast<std::size_t>(n - 1)]);
    EXPECT_TRUE(Blank(s, 1, 6) && At(s, 7) != ' ') << "line " << n;
    EXPECT_TRUE(At(s, 35) != ' ' && Blank(s, 36, 37) && At(s, 38) != ' ') << "line " << n;
    // Columns 1 to 35. The place is set flush right, so its kind can be read from the end of this
    // piece.
    const std::string place_end = s.substr(0, 35);
    const bool hq = place_end.ends_with(" HQ");
    const bool other = place_end.ends_with(places[0]) || place_end.ends_with(places[1]);
    EXPECT_TRUE(hq || other) << "line " << n;
    // Columns 54 to 60, seven characters: either [ 24h ] or a span such as [22/06], with the slash
    // at offset 3.
    const std::string hours = s.substr(53, 7);
    EXPECT_TRUE(hours == "[ 24h ]" || (hours[0] == '[' && hours[3] == '/' && hours[6] == ']')) << hours;
    EXPECT_TRUE(At(s, 53) == ' ' && At(s, 61) == ' ' && At(s, 62) != ' ') << "line " << n;
  }
  EXPECT_NE(Shown(kBoardList[18]).find("local time"), std::string::npos);
  EXPECT_NE(Shown(kBoardList[19]), std::string(80, ' '));
}

TEST_F(ContentTest, InformationPagesHaveTheirHeadings) {
  ExpectHeading(kInformationPages[1], CP437("0N THε iNεT").str(), false);
  ExpectHeading(kInformationPages[7], CP437("C0MMεNTS").str(), false);
  ExpectHeading(kInformationPages[15], "DiSTRO's", false);
  ExpectHeading(kInformationPages[19], CP437("NεW MεMBεRS").str(), false);
  ExpectEmpty(kInformationPages, {1, 3, 7, 9, 11, 15, 17, 19, 21, 24});
}

TEST_F(ContentTest, ReleasesAreANameLineABoxOfAtMost45AndAnEmptyLine) {
  std::size_t n = 0;
  int releases = 0;
  // Each round takes one release: its name line, then the box up to an empty line, then that empty
  // line.
  while (n < kReleaseList.size()) {
    EXPECT_NE(std::string(kReleaseList[n]).find("by "), std::string::npos) << "line " << n + 1;
    ++n;
    ++releases;
    EXPECT_EQ(kReleaseList[n].substr(0, 1), "\xDA") << "line " << n + 1;  // ┌
    while (n < kReleaseList.size() && !kReleaseList[n].empty()) {
      // The raw length is measured, without Shown, so a colour sequence inside a box would count
      // towards the 45.
      EXPECT_LE(kReleaseList[n].size(), 45u) << "line " << n + 1;
      ++n;
    }
    ++n;  // the empty line
  }
  // The last round steps past a closing empty line whether or not the list has one, so n may end
  // one beyond the list's size.
  EXPECT_EQ(n, 124u);
  EXPECT_GE(releases, 10);
}

TEST_F(ContentTest, LogoIsThirteenLinesOfArtTheNameAndTheMotto) {
  for (int n = 1; n <= 13; ++n) EXPECT_NE(Shown(kLogoLines[static_cast<std::size_t>(n - 1)]), std::string(80, ' '));
  ExpectEmpty(kLogoLines, {14, 16});
  EXPECT_NE(std::string(kLogoLines[14]).find("Z   U   V"), std::string::npos);
  EXPECT_NE(Shown(kLogoLines[16]), std::string(80, ' '));
  EXPECT_EQ(std::string(kContactAddress[0]).find('@') != std::string::npos, true);
  // The ending takes 20 characters, which leaves 54 for the address.
  EXPECT_LE(kContactAddress[0].size() + 20, 74u);  // fits row 22 with "... Slam anything..."
}

TEST_F(ContentTest, FormPictureHasEveryFieldBlankBetweenItsMarks) {
  // The picture holds two bytes per cell, the character and then its colour, in rows of 80. Column
  // 8 of row 7 is (6 * 80 + 7) * 2 = byte 974, with its colour at 975.
  const auto cell = [](int x, int y) { return kFormPicture[static_cast<std::size_t>(((y - 1) * 80 + x - 1) * 2)]; };
  const auto attr = [](int x, int y) { return kFormPicture[static_cast<std::size_t>(((y - 1) * 80 + x - 1) * 2 + 1)]; };
  for (const FormQuestion& q : FormQuestions()) {
    for (int x = 5; x <= 7; ++x) EXPECT_NE(cell(x, q.row), ' ') << "opening mark, row " << q.row;
    EXPECT_NE(cell(8, q.row), ' ') << "label, row " << q.row;
    // The label ends one blank before its field, so a typed answer never runs into it.
    EXPECT_NE(cell(q.column - 2, q.row), ' ') << "label, row " << q.row;
    // For a field of width 5 at column 25, the label ends at 23, 24 is blank, 25 to 29 take the
    // answer, 30 to 32 hold the closing mark and 33 is blank again.
    EXPECT_EQ(cell(q.column - 1, q.row), ' ') << "blank before the field, row " << q.row;
    for (int x = q.column; x < q.column + q.width; ++x) EXPECT_EQ(cell(x, q.row), ' ') << "field, row " << q.row;
    for (int x = q.column + q.width; x < q.column + q.width + 3; ++x)
      EXPECT_NE(cell(x, q.row), ' ') << "closing mark, row " << q.row;
    EXPECT_EQ(cell(q.column + q.width + 3, q.row), ' ') << "row " << q.row;
    // The field's own cells are included, so the colour is uniform from the opening mark to the
    // end of the closing one.
    for (int x = 5; x < q.column + q.width + 3; ++x) EXPECT_EQ(attr(x, q.row), 0x07) << "row " << q.row;
  }
  for (int y : {21, 22})
    for (int x = 3; x <= 77; ++x) EXPECT_EQ(cell(x, y), ' ') << x << "," << y;
  EXPECT_NE(cell(1, 1), ' ');  // the frame
  EXPECT_NE(cell(80, 23), ' ');
}

}  // namespace
