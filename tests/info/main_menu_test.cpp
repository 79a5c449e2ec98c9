#include "info/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/screen_image.h"
#include "support/info_fixture.h"
#include "platform/cp437.h"
#include "testing/scripted_keys.h"

using namespace std::literals;

namespace {

constexpr std::uint8_t kSelected = 0x78;
constexpr std::uint8_t kUnselected = 0x03;

// The screens of entries 1 to 6 record that they were opened and what the marquee held.
struct Opened {
  int entry;
  std::string title_line;
};
std::vector<Opened> g_opened;

template <int Entry>
void RecordScreen() {
  g_opened.push_back({Entry, TitleLine.str()});
  CloseScreen();
}

class MainMenuTest : public InfoTest {
 protected:
  void SetUp() override {
    InfoTest::SetUp();
    g_opened.clear();
    MenuScreens = {RecordScreen<1>, RecordScreen<2>, RecordScreen<3>,
                   RecordScreen<4>, RecordScreen<5>, RecordScreen<6>};
  }

  static std::vector<int> OpenedEntries() {
    std::vector<int> out;
    for (const Opened& o : g_opened) out.push_back(o.entry);
    return out;
  }

  // The entry shown selected in a frame of the menu (0 when none or more than one).
  static int SelectedIn(const Frame& f) {
    int found = 0;
    for (int k = 1; k <= 7; ++k) {
      const int width = static_cast<int>(MenuEntryText(k).size());
      bool all = true;
      for (int x = 58; x < 58 + width; ++x) all = all && f.Attr(x, 8 + k) == kSelected;
      if (all) found = found == 0 ? k : -1;
    }
    return found < 0 ? 0 : found;
  }

  static std::vector<int> SelectionsShown() {
    std::vector<int> out;
    for (const Frame& f : FramesOf(55)) out.push_back(SelectedIn(f));
    return out;
  }
};

std::string Rotated(std::string text, int steps) {
  for (int i = 0; i < steps; ++i) text = text.back() + text.substr(0, text.size() - 1);
  return text;
}

const std::string kTitleStart = "Zuv Rulez" + std::string(66, ' ');

TEST_F(MainMenuTest, EntriesAreTheStylisedTextsAtColumn58) {
  const std::vector<std::string> expected = {
      CP437(".:.....L0G0......:.").str(), CP437("DÆ' 1996 Zuv STAFF").str(),
      CP437(".:0UR KεWL B0ARDS:.").str(), CP437(".:.0UR.RεLεÆSεS..:.").str(),
      CP437(".:.....iNF0......:.").str(), CP437(".:...ÆPPLY.Zuv...:.").str(),
      CP437(".:.....QUiT......:.").str()};
  EXPECT_EQ(expected[1], "D\x92' 1996 Zuv STAFF");
  EXPECT_EQ(expected[2].substr(7, 1), "\xEE");
  PushLocalKeys("\0\x48\r"sv);
  RunMainMenu();
  const Frame first = FramesOf(55).front();
  for (int k = 1; k <= 7; ++k) {
    const std::string& text = expected[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(MenuEntryText(k).str(), text);
    EXPECT_EQ(text.size(), k == 2 ? 18u : 19u);
    EXPECT_EQ(first.Text(58, 8 + k, static_cast<int>(text.size())), text) << k;
    EXPECT_EQ(first.Attr(58, 8 + k), k == 1 ? kSelected : kUnselected) << k;
  }
}

TEST_F(MainMenuTest, KeysMoveTheSelectionAndEnterOpensIt) {
  using namespace std::string_literals;
  struct Case {
    std::string keys;
    std::vector<int> opened;
  };
  const std::string quit = "\0\x48\r"s;  // Up from entry 1 to Quit, Enter
  const std::vector<Case> cases = {
      {"\r"s + quit, {1}},
      {"\0\x50\r"s + quit, {2}},            // Down
      {quit, {}},                            // Up on entry 1 selects entry 7
      {"\0\x48\0\x50\r"s + quit, {1}},      // Down on entry 7 selects entry 1
      {"\0\x50\0\x50\0\x50\0\x50\0\x50\r"s + quit, {6}},
      {"P\r"s + quit, {2}},                  // typed capital P and H move as well
      {"PPH\r"s + quit, {2}},
      {"H\r"s, {}},
      {"xp h\x1B\r"s + quit, {1}},           // other keys (lower case too) only redraw
      {"\0\x4B\0\x4D\r"s + quit, {1}},      // Left and Right are not Up or Down
      {"\0\x50\0\x50\r\0\x50\r"s + quit, {3, 2}},  // entry 1 again after every return
  };
  for (const Case& c : cases) {
    ResetKeyboard();
    g_opened.clear();
    PushLocalKeys(c.keys);
    RunMainMenu();
    EXPECT_EQ(OpenedEntries(), c.opened) << testing::PrintToString(c.keys);
    EXPECT_FALSE(LocalKeyPressed()) << testing::PrintToString(c.keys);
  }
}

TEST_F(MainMenuTest, AnArrowsNulRedrawsAndStepsTheMarqueeBeforeItsScanCodeMoves) {
  PushLocalKeys("\0\x50\r"sv);
  PushLocalKeys("\0\x48\r"sv);
  RunMainMenu();
  // One marquee step before the NUL, one before the scan code, one before Enter.
  EXPECT_EQ(SelectionsShown(), (std::vector<int>{1, 1, 2, 1, 1, 7}));
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0].entry, 2);
  EXPECT_EQ(g_opened[0].title_line, Rotated(kTitleStart, 3));
}

TEST_F(MainMenuTest, AnotherKeyOnlyRedrawsAndTheMarqueeGoesOn) {
  PushLocalKeys("ab\r"sv);
  PushLocalKeys("\0\x48\r"sv);
  RunMainMenu();
  const std::vector<Frame> steps = FramesOf(55);
  ASSERT_EQ(steps.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SelectedIn(steps[static_cast<std::size_t>(i)]), 1);
    // Each frame shows the title one step further than the frame before.
    EXPECT_EQ(steps[static_cast<std::size_t>(i)].Text(1, 24, 75), Rotated(kTitleStart, i));
  }
}

TEST_F(MainMenuTest, TheMarqueeGoesOnWhereItStoppedAfterAScreen) {
  PushLocalKeys("xx\r"sv);
  PushLocalKeys("\0\x48\r"sv);
  RunMainMenu();
  const std::vector<Frame> steps = FramesOf(55);
  ASSERT_EQ(steps.size(), 6u);
  // Three steps before the screen, then on from the fourth.
  EXPECT_EQ(steps[3].Text(1, 24, 75), Rotated(kTitleStart, 3));
  EXPECT_EQ(steps[3].Text(20, 25, 40), Rotated("            Choose an Option            ", 3));
  EXPECT_EQ(SelectedIn(steps[3]), 1);
  EXPECT_EQ(TitleLine.str(), Rotated(kTitleStart, 6));
}

TEST_F(MainMenuTest, ArrowKeysFlashTheirHintBeforeTheMove) {
  PushLocalKeys("\0\x50\0\x48\0\x48\r"sv);
  RunMainMenu();
  const std::vector<Frame> flashes = FramesOf(50);
  // Down: three flashes of the down arrow; Up twice: three of the up arrow each; Enter: two.
  ASSERT_EQ(flashes.size(), 11u);
  EXPECT_EQ(flashes[1].Attr(61, 17), 0x0F);
  EXPECT_EQ(SelectedIn(flashes[1]), 1);  // the selection moves after the flash
  EXPECT_EQ(flashes[4].Attr(65, 17), 0x0F);
  EXPECT_EQ(flashes[4].Attr(61, 17), 0x08);
  EXPECT_EQ(flashes[10].Text(68, 17, 7), "[ENTER]");
  EXPECT_TRUE(g_opened.empty());
}

TEST_F(MainMenuTest, QuitFlashesEnterFadesAndLeavesAClearedModeThreeScreen) {
  PushLocalKeys("\0\x48\r"sv);
  const auto defaults = DacRegisters();
  RunMainMenu();
  const std::vector<Frame> flashes = FramesOf(50);
  ASSERT_EQ(flashes.size(), 5u);  // three of the up arrow, two of [ENTER]
  // The fade runs on the menu's last picture, after the flash.
  const Frame& during_fade = frames[frames.size() - 10];
  EXPECT_GT(during_fade.at_ms, flashes.back().at_ms);
  EXPECT_EQ(during_fade.Text(68, 17, 7), "[ENTER]");
  EXPECT_EQ(during_fade.Attr(68, 17), 0x0F);
  EXPECT_EQ(RowText(17), std::string(80, ' '));
  EXPECT_EQ(CellAttr(0, 0), 0x07);
  EXPECT_EQ(DacRegisters(), defaults);
  EXPECT_EQ(BiosCursorType(), 0x0607);  // the mode set's own cursor
}

TEST_F(MainMenuTest, ThePictureHoldsTheFrameTheHintAndBlankMarqueeRows) {
  ShowScreenImage(kMenuPicture);
  const std::string frame_line = CP437("«──────────────────-»").str();
  for (int row : {8, 16}) {
    EXPECT_EQ(std::string(RowText(row).substr(56, 21)), frame_line) << row;
    for (int x = 57; x <= 77; ++x) EXPECT_EQ(CellAttr(x - 1, row - 1) & 0x0F, 8) << x << "," << row;
  }
  EXPECT_EQ(std::string(RowText(17).substr(59, 15)), "[\x1F] [\x1E] [ENTER]");
  for (int x = 60; x <= 74; ++x)
    if (x != 63 && x != 67) {
      EXPECT_EQ(CellAttr(x - 1, 16), 0x08) << x;
    }
  for (int row = 9; row <= 15; ++row)
    EXPECT_EQ(std::string(RowText(row).substr(57, 19)), std::string(19, ' ')) << row;
  EXPECT_EQ(RowText(24), std::string(80, ' '));
  EXPECT_EQ(RowText(25), std::string(80, ' '));
}

}  // namespace
