/*
 * Feeds keys to four list screens and checks the screen copies collected in shown, one for each
 * key fed. The first copy shows the page before any key has acted, and each later copy shows the
 * result of the key before it, so a closing Esc is also what makes the last move visible. Row and
 * TopLineShown turn a copy back into text and a line number. Tests that run several screens clear
 * shown and reset the screen between runs.
 */
#include "info/text_pager.h"

#include <gtest/gtest.h>

#include "info/content_texts.h"
#include "info/list_screens.h"
#include "platform/cp437.h"
#include "support/screens_fixture.h"

namespace {

using TextPagerTest = ScreensTest;

// The explicit length 2 keeps the leading NUL; built from the bare literal, the string would end
// there and be empty.
const std::string kDown = std::string("\0P", 2), kUp = std::string("\0H", 2);
const std::string kPgDn = std::string("\0Q", 2), kPgUp = std::string("\0I", 2);

struct List {
  const char* name;
  void (*show)();
  PagerText text;
  bool ansi;
  const char* title;  // UTF-8
};

// Each title is 46 columns wide once converted to CP437, which the frame test pads with 34 blanks
// to a full row.
const List kLists[] = {
    {"members", ShowMemberList, kMemberList, false, "                                 Zuv MεMBεRS  "},
    {"boards", ShowBoardList, kBoardList, true, "                                 Zuv B0ÆRDS   "},
    {"releases", ShowReleaseList, kReleaseList, false, "                                Zuv RεLεÆSεS  "},
    {"information", ShowInformationPages, kInformationPages, false, "                                  S0Mε iNF0   "},
};

// A line as the screen shows it: ANSI sequences take no cells.
std::string Visible(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1B' && i + 1 < line.size() && line[i + 1] == '[') {
      // Stops on the sequence's final letter, which the loop's own ++i then skips: "\x1B[1;36mAB"
      // stops at index 6 and yields "AB".
      i += 2;
      while (i < line.size() && ((line[i] >= '0' && line[i] <= '9') || line[i] == ';')) ++i;
      continue;
    }
    out += line[i];
  }
  return out;
}

std::string Row(const Video& v, int y) {
  std::string s;
  // A cell is two bytes, character then attribute, so a row takes 160 bytes and row 4 starts at
  // offset 480. Only the characters are read.
  for (int x = 1; x <= 80; ++x) s += static_cast<char>(v[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2)]);
  return s;
}

// The line at row 4 of a screen, found from the window's rows (0 when none fits).
int TopLineShown(const Video& v, PagerText text) {
  const int n = static_cast<int>(text.size());
  // The window holds 17 lines, so the last possible top is n - 16: 20 lines allow tops 1 to 4, and
  // fewer than 17 lines give 0.
  for (int top = 1; top + 16 <= n; ++top) {
    bool all = true;
    for (int i = 0; i < 17 && all; ++i) {
      std::string expected = Visible(text[static_cast<std::size_t>(top - 1 + i)]);
      // Padding to the full width makes leftovers to the right of a short line count as a
      // mismatch.
      expected.resize(80, ' ');
      all = Row(v, 4 + i) == expected;
    }
    if (all) return top;
  }
  return 0;
}

// Scribbles over the window so that only a redraw brings the page back.
void Scribble() {
  for (int y = 4; y <= 20; ++y) PutCell(78, y - 1, '#', 0x4E);
}

TEST_F(TextPagerTest, EveryListShowsItsFrameAndFirstPageAndClosesOnEscOrEnter) {
  for (const List& list : kLists) {
    for (const char* closing : {"\x1B", "\r"}) {
      ResetLocalScreen();
      shown.clear();
      FeedKeys({closing});
      list.show();
      ASSERT_EQ(shown.size(), 1u) << list.name;
      const Video& v = shown[0];
      for (int y : {1, 3, 21, 23}) {
        EXPECT_EQ(Row(v, y), std::string(80, '\xC4')) << list.name << " row " << y;
        EXPECT_EQ(v[static_cast<std::size_t>((y - 1) * 160 + 1)], 0x08);
      }
      EXPECT_EQ(Row(v, 2), cp437::FromUtf8Runtime(list.title) + std::string(34, ' ')) << list.name;
      EXPECT_EQ(Row(v, 22), std::string(27, ' ') + "[\x1E] UP  [\x1F] DOWN  [ESC] QUIT" + std::string(25, ' '));
      // Row 2, column 34. On the information pages this is the blank before the title, so the
      // colour has to cover that too.
      EXPECT_EQ(v[static_cast<std::size_t>(160 + 33 * 2 + 1)], 0x03);
      EXPECT_EQ(TopLineShown(v, list.text), 1) << list.name;
      // Closed: a blank screen without a cursor.
      EXPECT_EQ(RowText(10), std::string(80, ' ')) << list.name;
      EXPECT_NE(LocalScreen().cursor_shape & kHiddenCursorShape, 0) << list.name;
    }
  }
}

TEST_F(TextPagerTest, KeysMoveTheTopLineWithinTheList) {
  struct Case {
    const char* name;
    void (*show)();
    PagerText text;
    std::vector<std::string> keys;
    std::vector<int> tops;  // the top line after each key
  };
  // A page step is 16 lines, keeping one line of the old page in view, and stops at the last full
  // page: the releases go 1, 17, 33 and so on to 97, then 108 instead of 113, and PgUp from there
  // gives 92.
  const std::vector<Case> cases = {
      {"PgDn from the top of the members", ShowMemberList, kMemberList, {kPgDn}, {10}},
      {"Up and PgUp on the first page", ShowMemberList, kMemberList, {kUp, kPgUp}, {1, 1}},
      {"Down on the last page", ShowMemberList, kMemberList, {kPgDn, kDown, kDown}, {10, 10, 10}},
      {"line by line and back", ShowMemberList, kMemberList, {kDown, kDown, kUp, kPgDn, kPgUp}, {2, 3, 2, 10, 1}},
      {"typed capitals move too", ShowMemberList, kMemberList, {"P", "P", "Q", "H", "I", "x"}, {2, 3, 10, 9, 1, 1}},
      {"the boards reach top line 4", ShowBoardList, kBoardList, {kDown, kPgDn, kUp}, {2, 4, 3}},
      {"the releases page to 108", ShowReleaseList, kReleaseList,
       {kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgUp}, {17, 33, 49, 65, 81, 97, 108, 92}},
      {"the information pages end at 8", ShowInformationPages, kInformationPages, {kPgDn, kDown, kPgUp}, {8, 8, 1}},
  };
  for (const Case& c : cases) {
    ResetLocalScreen();
    AnsiReset();
    shown.clear();
    std::vector<std::string> keys;
    for (const std::string& k : c.keys)
      for (char b : k) keys.emplace_back(1, b);  // an arrow's two bytes one by one
    keys.emplace_back("\x1B");
    // Scribble spoils the window after each copy is taken, so a key that moves nothing must still
    // repaint every row to match.
    FeedKeys(keys, Scribble);
    c.show();
    ASSERT_EQ(shown.size(), keys.size()) << c.name;
    std::size_t at = 0;
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      // Each byte has its own copy, so the index advances by the key's length: after PgDn and
      // Down, two bytes each, the results are in shown[2] and shown[4].
      at += c.keys[k].size();
      EXPECT_EQ(TopLineShown(shown[at], c.text), c.tops[k]) << c.name << ", key " << k + 1;
    }
  }
}

TEST_F(TextPagerTest, AnArrowsNulRedrawsTheSamePageBeforeTheScanCodeMovesIt) {
  FeedKeys({std::string(1, '\0'), "P", "\x1B"}, Scribble);
  ShowMemberList();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1], shown[0]);  // the scribble is gone, the page the same
  EXPECT_EQ(TopLineShown(shown[2], kMemberList), 2);
}

TEST_F(TextPagerTest, TheFirstPageIsExactlyWhatARedrawThatDoesNotMoveShows) {
  for (const List& list : kLists) {
    ResetLocalScreen();
    AnsiReset();
    shown.clear();
    // Neither key moves the first page: "x" is no command and "H" is Up without its NUL. Whole
    // copies are compared, colours and frame included.
    FeedKeys({"x", kUp.substr(1), "\x1B"}, Scribble);
    list.show();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], shown[0]) << list.name;
    EXPECT_EQ(shown[2], shown[0]) << list.name;
  }
}

TEST_F(TextPagerTest, TheBoardListShowsItsColoursAndNeverItsSequences) {
  FeedKeys({kPgDn.substr(1), kPgUp.substr(1), "\x1B"});
  ShowBoardList();
  ASSERT_EQ(shown.size(), 3u);
  for (const Video& v : shown) {
    for (int y = 4; y <= 20; ++y) EXPECT_EQ(Row(v, y).find('\x1B'), std::string::npos) << "row " << y;
  }
  const Video& first = shown[0];
  const auto attr = [&first](int x, int y) { return first[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2 + 1)]; };
  // \xEE is the CP437 byte for the epsilon in the heading. find counts from 0, attr from 1.
  const int heading_word = static_cast<int>(Row(first, 4).find("M\xEEMB")) + 1;
  EXPECT_EQ(attr(heading_word, 4), 0x0F);
  EXPECT_EQ(attr(12, 4), 0x08);  // ornament
  EXPECT_EQ(attr(7, 6), 0x0B);   // a board's name
  EXPECT_EQ(attr(38, 6), 0x0F);  // its number
  EXPECT_EQ(TopLineShown(shown[1], kBoardList), 4);
  EXPECT_EQ(Row(shown[1], 19).substr(0, 12), "      The op");
}

}  // namespace
