#include "doorkit/session/language_file.h"
#include "testing/clean_state_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutWord(Bytes& file, std::size_t at, std::uint16_t value) {
  file[at] = static_cast<std::uint8_t>(value);
  file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The index entry that stands for a position.
std::uint16_t EntryFor(std::size_t position) {
  for (std::uint32_t e = 0; e <= 0xFFFF; ++e)
    if (static_cast<std::uint16_t>(e - e / 256 + 1) == position)
      return static_cast<std::uint16_t>(e);
  ADD_FAILURE() << "no entry for position " << position;
  return 0;
}

// A language file of these texts, each but the last followed by a separating 00h.
Bytes RalFile(const std::vector<std::string>& texts) {
  Bytes file(2 + 2 * texts.size());
  PutWord(file, 0, static_cast<std::uint16_t>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    PutWord(file, 2 * (i + 1), EntryFor(file.size()));
    file.insert(file.end(), texts[i].begin(), texts[i].end());
    if (i + 1 < texts.size()) file.push_back(0x00);
  }
  return file;
}

std::string Read(const Bytes& file, std::uint16_t n) {
  const std::optional<Text> text = RalText(file, n);
  return text ? text->str() : "<read error>";
}

using RalTextTest = CleanStateTest;

TEST_F(RalTextTest, TextsComeBackBetweenTheirEntries) {
  const Bytes file = RalFile({"Y Ja", "N Nein", "", "a\0b"s, "Ende"});
  EXPECT_EQ(RalTextCount(file), 5);
  struct Case {
    std::uint16_t n;
    std::string text;
  };
  const Case cases[] = {
      {1, "Y Ja"}, {2, "N Nein"}, {3, ""},
      {4, "a\0b"s},  // 00h inside a text stays
      {5, "Ende"},   // the last runs to the end of the file
      {0, ""},       {6, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(file, c.n), c.text) << c.n;
}

TEST_F(RalTextTest, TrailingZeroAndFFBytesAreNoPartOfATextWhereverItEnds) {
  const Bytes file = RalFile({"one\0\xFF\0"s, "\xFF\xFF"s, "last\0\0"s});
  EXPECT_EQ(Read(file, 1), "one");
  EXPECT_EQ(Read(file, 2), "");
  EXPECT_EQ(Read(file, 3), "last");
}

TEST_F(RalTextTest, PositionsPastTheFirst256Bytes) {
  // Entries from 256 on stand for positions one byte lower per 256 (p = e - e div 256 + 1).
  const Bytes file = RalFile(
      {std::string(250, 'a'), std::string(200, 'b'), "third", std::string(240, 'c'), "end"});
  EXPECT_EQ(Read(file, 2), std::string(200, 'b'));
  EXPECT_EQ(Read(file, 3), "third");
  EXPECT_EQ(Read(file, 4), std::string(240, 'c'));
  EXPECT_EQ(Read(file, 5), "end");
}

TEST_F(RalTextTest, LengthsCountModulo256) {
  const Bytes file = RalFile({std::string(300, 'x'), std::string(260, 'y')});
  EXPECT_EQ(Read(file, 1), std::string(44, 'x'));
  EXPECT_EQ(Read(file, 2), std::string(4, 'y'));
}

TEST_F(RalTextTest, ReadsBeyondTheEndFail) {
  struct Case {
    const char* what;
    Bytes file;
    std::uint16_t n;
  };
  Bytes count_only = {3, 0};
  Bytes second_entry_missing = {2, 0, 5, 0, 'a'};
  Bytes text_cut_short = RalFile({"abc", "def"});
  text_cut_short[4] = 0x40;  // entry 2 far behind the end: text 1 becomes longer than the file
  Bytes last_beyond_end = RalFile({"abc"});
  PutWord(last_beyond_end, 2, 0x20);  // starts past the end: its length wraps around
  Bytes backwards = RalFile({"abc", "def"});
  PutWord(backwards, 4, 0);  // text 2 before text 1: the length wraps to 16-bit
  const Case cases[] = {
      {"entry of text 1", count_only, 1},
      {"entry of text 2", second_entry_missing, 1},
      {"text 1", text_cut_short, 1},
      {"last text", last_beyond_end, 1},
      {"backwards entries", backwards, 1},
  };
  for (const Case& c : cases) EXPECT_FALSE(RalText(c.file, c.n).has_value()) << c.what;
}

TEST_F(RalTextTest, FilesTooShortForTheCountHoldNoTexts) {
  for (const Bytes& file : {Bytes{}, Bytes{7}}) {
    EXPECT_EQ(RalTextCount(file), 0);
    EXPECT_EQ(Read(file, 1), "");
  }
}

using LangTextFromRalTest = CleanStateTest;

TEST_F(LangTextFromRalTest, BuiltInTextsFillTheGapsAndReadErrorsGiveNothing) {
  std::vector<std::string> texts(66, "t");
  texts[0] = "J Ja";
  texts[65] = "\0\0"s;  // text 66 holds nothing but 00h
  const Bytes file = RalFile(texts);
  EXPECT_EQ(LangTextFromRal(file, 1).view(), "J Ja");
  EXPECT_EQ(LangTextFromRal(file, 66).view(), "* User Inactivity Timeout, Disconnecting *");
  EXPECT_EQ(LangTextFromRal(file, 69).view(), "Sysop breaking in for a chat:");  // beyond N
  EXPECT_TRUE(LangTextFromRal(file, 70).empty());
  EXPECT_TRUE(LangTextFromRal(file, 0).empty());

  const Bytes broken = {3, 0};  // promises three texts, holds none
  EXPECT_TRUE(LangTextFromRal(broken, 1).empty());  // not the built-in "Y Yes"
  EXPECT_EQ(LangTextFromRal(broken, 2).str(), "");
  EXPECT_EQ(LangTextFromRal(Bytes{}, 1).view(), "Y Yes");
}

}  // namespace
