#include "door/last_callers.h"

#include <gtest/gtest.h>

#include <string>

#include "support/veldran_fixture.h"
#include "platform/screen.h"
#include "testing/clean_state_test.h"

namespace veldran_test {
namespace {

using LastCallListRowTest = CleanStateTest;

TEST_F(LastCallListRowTest, TextsAreCutToTheirWidths) {
  struct Case {
    const char* what;
    RecordSpec record;
    LastCallListRow row;
  };
  const Case cases[] = {
      {"plain", {"Ann", "Oslo", 12, "21:02", "21:40", 2400}, {"Ann", "Oslo", "12", "21:02", "21:40", "2400"}},
      {"local logon", {"Ann", "Oslo", 1, "a", "b", 0}, {"Ann", "Oslo", "1", "a", "b", "Local"}},
      {"widest speed", {"A", "B", 1, "", "", 65535}, {"A", "B", "1", "", "", "65535"}},
      {"30-character name, 20-character location",
       {"abcdefghijklmnopqrstuvwxyz0123", "ABCDEFGHIJKLMNOPQRST", 1, "", "", 300},
       {"abcdefghijklmnopqrst", "ABCDEFGHIJKLMNO", "1", "", "", "300"}},
      {"nine-digit count", {"A", "B", 123456789, "", "", 1}, {"A", "B", "12345678", "", "", "1"}},
      {"negative count", {"A", "B", -5, "", "", 1}, {"A", "B", "0", "", "", "1"}},
      {"empty texts", {"", "", 0, "", "", 1}, {"", "", "0", "", "", "1"}},
  };
  for (const Case& c : cases) {
    const LastCallListRow row = BuildListRow(RecordOf(RecordBytes(c.record)));
    EXPECT_EQ(row.name.view(), c.row.name.view()) << c.what;
    EXPECT_EQ(row.location.view(), c.row.location.view()) << c.what;
    EXPECT_EQ(row.count.view(), c.row.count.view()) << c.what;
    EXPECT_EQ(row.time1.view(), c.row.time1.view()) << c.what;
    EXPECT_EQ(row.time2.view(), c.row.time2.view()) << c.what;
    EXPECT_EQ(row.speed.view(), c.row.speed.view()) << c.what;
  }
}

TEST_F(LastCallListRowTest, LengthBytesAboveCapacityStayInsideTheirField) {
  std::string bytes = RecordBytes({"Ann", "Oslo", 1, "12:34", "23:45", 2400});
  bytes[37] = static_cast<char>(200);  // name: String of 35
  bytes[73] = static_cast<char>(255);  // location: String of 25
  bytes[105] = 9;                      // first time: String of 5
  bytes[111] = static_cast<char>(250); // second time, the record's last field
  const LastCallListRow row = BuildListRow(RecordOf(bytes));
  EXPECT_EQ(row.time1.view(), "12:34");  // not the second time's length byte and beyond
  EXPECT_EQ(row.time2.view(), "23:45");
  EXPECT_EQ(row.name.view(), std::string("Ann") + std::string(17, '\0'));
  EXPECT_EQ(row.location.view(), std::string("Oslo") + std::string(11, '\0'));
}

TEST_F(LastCallListRowTest, EachCharacterHasItsOwnColourAndColumn) {
  ResetLocalScreen();
  TextAttr = 0x17;  // the background the picture left stays under every character
  DrawListRow(BuildListRow(RecordOf(RecordBytes({"Ann", "Oslo", 42, "21:02", "22:10", 0}))), 11);
  struct Cell {
    int column;
    char ch;
    std::uint8_t attr;
  };
  const Cell cells[] = {
      {3, 'A', 0x1F},  {4, 'n', 0x17},  {5, 'n', 0x18},  {6, ' ', 0x07},
      {26, 'O', 0x1F}, {27, 's', 0x17}, {29, 'o', 0x18}, {46, '4', 0x1F},
      {47, '2', 0x17}, {55, '2', 0x1F}, {59, '2', 0x18}, {64, '2', 0x1F},
      {65, '2', 0x17}, {68, '0', 0x18}, {73, 'L', 0x1F}, {74, 'o', 0x17},
      {77, 'l', 0x18}, {78, ' ', 0x07},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(CellChar(c.column - 1, 10), static_cast<std::uint8_t>(c.ch)) << "column " << c.column;
    EXPECT_EQ(CellAttr(c.column - 1, 10), c.attr) << "column " << c.column;
  }
  EXPECT_EQ(RowText(10), std::string(80, ' '));
  EXPECT_EQ(RowText(12), std::string(80, ' '));
}

// ---- The list from the file ------------------------------------------------------------

class LastCallersFileTest : public VeldranBoard {
 protected:
  void Show(bool no_local) { ShowLastCallers(BoardPath("LASTCALL.BBS"), no_local); }
  // The name on each list row, rows 11 to 21 (empty for a blank row).
  static std::vector<std::string> NamesShown() {
    std::vector<std::string> names;
    for (int row = 11; row <= 21; ++row) {
      std::string name = TextAt(3, row, 20);
      // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole name is
      // erased.
      name.erase(name.find_last_not_of(' ') + 1);
      names.push_back(name);
    }
    return names;
  }
  // The expected rows for these record numbers, filled up with empty names to the eleven rows
  // NamesShown returns. A negative number stands for a blank row.
  static std::vector<std::string> Names(std::initializer_list<int> numbers) {
    std::vector<std::string> names;
    for (int n : numbers) names.push_back(n < 0 ? "" : NumberedName(n));
    while (names.size() < 11) names.emplace_back();
    return names;
  }
};

TEST_F(LastCallersFileTest, NewestFirstAtMostEleven) {
  struct Case {
    int records;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, Names({})},
      {5, Names({4, 3, 2, 1, 0})},
      {11, Names({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0})},
      {30, Names({29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19})},
  };
  for (const Case& c : cases) {
    // A shorter list would otherwise leave names from the case before it on the lower rows.
    ResetLocalScreen();
    WriteNumberedCallers(c.records);
    Show(false);
    EXPECT_EQ(NamesShown(), c.names) << c.records << " records";
    // The row below the list stays blank even with 30 records in the file.
    EXPECT_EQ(RowText(22), std::string(80, ' '));
  }
}

TEST_F(LastCallersFileTest, LocalLogonsListedUnlessNoLocal) {
  std::vector<RecordSpec> records;
  // Records 12 and 14 have speed 0 and so count as local; 14 is also the newest, which puts Local
  // on the first row.
  for (int n = 0; n < 15; ++n)
    records.push_back({.name = NumberedName(n), .location = "Town", .speed = static_cast<std::uint16_t>(n == 14 || n == 12 ? 0 : 9600)});
  WriteLastCallers(records);

  Show(false);
  EXPECT_EQ(NamesShown(), Names({14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}));
  EXPECT_EQ(TextAt(73, 11, 6), "Local ");
  EXPECT_EQ(TextAt(73, 12, 6), "9600  ");

  // Older records fill the rows the local logons leave free; none is shown twice.
  ResetLocalScreen();
  Show(true);
  EXPECT_EQ(NamesShown(), Names({13, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  for (int row = 11; row <= 21; ++row) EXPECT_EQ(TextAt(73, row, 4), "9600") << row;
}

TEST_F(LastCallersFileTest, NoLocalWithOnlyLocalLogonsShowsNothing) {
  std::vector<RecordSpec> records(20, RecordSpec{.name = "Sysop", .location = "Here", .speed = 0});
  // The one remote caller lies behind sixteen newer local logons, so the search has to go on well
  // past the newest eleven records.
  records[3] = {.name = NumberedName(3), .location = "Town"};
  WriteLastCallers(records);
  Show(true);
  EXPECT_EQ(NamesShown(), Names({3}));
}

TEST_F(LastCallersFileTest, AShortLastRecordIsNotAListRow) {
  WriteNumberedCallers(2);
  // Fifty bytes are less than one record, whose second time alone starts at offset 111.
  std::ofstream(Path("LASTCALL.BBS"), std::ios::binary | std::ios::app) << std::string(50, 'x');
  Show(false);
  EXPECT_EQ(NamesShown(), Names({1, 0}));
}

}  // namespace
}  // namespace veldran_test
