/*
 * Looks up the built-in texts by number and compares them with the wording callers see, blanks
 * included. BuiltinLangText is asked directly first. DoorLangText is then asked with no language
 * selected, where it has to give the same texts and the same gaps. A number without a text gives
 * an empty one and no error.
 */
#include "doorkit/session/language_builtin.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "doorkit/session/language.h"
#include "testing/clean_state_test.h"

namespace {

using BuiltinLangTextTest = CleanStateTest;

TEST_F(BuiltinLangTextTest, SpotChecks) {
  struct Case {
    std::uint16_t number;
    const char* text;
  };
  const Case cases[] = {
      {1, "Y Yes"},
      {2, "N No"},
      {37, "Sorry, but your access to this system has been suspended by the sysop."},
      {68, "YN= Continue? [Yes/no/=]"},
      {69, "Sysop breaking in for a chat:"},
      {98, "Choose a user (enter the line number): "},  // the prompt ends in a blank
      {117, "ON "},                                      // as wide as "OFF"
      {118, "OFF"},
      {175, "Quest'naire"},
      {251, "Sunday"},
      {257, "Saturday"},
      {258, "Press (Enter) to continue:"},
      {477, "DD-MM-YY"},
      {480, "DD-Mmm-YY"},
      {489, "Nobody"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuiltinLangText(c.number).view(), c.text) << c.number;
}

TEST_F(BuiltinLangTextTest, WhoIsOnHeadingsKeepTheirColumns) {
  // The blanks are counted so that the columns can be checked: Line starts at 4 + 25 = 29,
  // BaudRate at 36, Status at 47 and Location at 58.
  const std::string headings = "Name" + std::string(25, ' ') + "Line" + std::string(3, ' ') +
                               "BaudRate" + std::string(3, ' ') + "Status" +
                               std::string(5, ' ') + "Location";
  EXPECT_EQ(BuiltinLangText(169).view(), headings);
}

TEST_F(BuiltinLangTextTest, MonthNamesFollowText383) {
  const std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Month m is text 383 + m, so January is 384 and December 395.
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(BuiltinLangText(static_cast<std::uint16_t>(383 + m)).view(), months[m - 1]) << m;
  // Month 0 or 13 would land on these two neighbours and get no name.
  EXPECT_TRUE(BuiltinLangText(383).empty());
  EXPECT_TRUE(BuiltinLangText(396).empty());
}

TEST_F(BuiltinLangTextTest, NumbersWithoutATextAreEmpty) {
  for (const std::uint16_t n : {0, 3, 70, 476, 481, 651, 652, 653, 65535})
    EXPECT_TRUE(BuiltinLangText(n).empty()) << n;
}

using DoorLangTextTest = CleanStateTest;

TEST_F(DoorLangTextTest, WithoutALanguageFileTheBuiltInTextsServe) {
  EXPECT_EQ(DoorLangText(69).view(), "Sysop breaking in for a chat:");
  EXPECT_EQ(DoorLangText(395).view(), "Dec");
  EXPECT_TRUE(DoorLangText(70).empty());
  EXPECT_TRUE(DoorLangText(0).empty());
}

}  // namespace
