#include "doorkit/terminal/open_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/terminal/ra_control_codes.h"
#include "support/text_device_fixture.h"

namespace {

using namespace device_test;

class OpenCodesTest : public DeviceTest {};

void ExpectBitsAsTheCollectorsHold() {
  EXPECT_EQ((OpenCodes & kAvatarCommandOpen) != 0, AvatarCommandOpen());
  EXPECT_EQ((OpenCodes & kBacktickCodeOpen) != 0, BacktickCodeOpen());
  EXPECT_EQ((OpenCodes & kRaCodeOpen) != 0, RaCodePending());
}

// The output path takes its short way only while no bit is set: a bit left over after a
// code closed, or missing while one is open, would show a byte wrongly. After every byte of
// codes opened, finished, nested, cut off and taken as text, each bit says what its
// collector holds.
TEST_F(OpenCodesTest, EachBitSaysWhetherItsCollectorHoldsAnUnfinishedCode) {
  struct CodeCase {
    const char* name;
    Emulation emulation;
    std::string text;
  };
  const CodeCase cases[] = {
      {"AVATAR colour, repeat, clear screen", Emulation::kAvatar, "ab\x16\x01\x1E" "c\x19x\x03\x0C" "d"},
      {"an AVATAR pattern repeated, with a pattern inside", Emulation::kAvatar,
       "\x16\x19\x03" "abc\x02" "e\x16\x19\x07\x16\x19\x02zz\x03q\x02" "f"},
      {"no AVATAR command after all, and one cut off", Emulation::kAvatar, "\x16\x7F" "g\x16\x08\x05"},
      {"backtick codes: colour, doubled, not a code, repeat, too long", Emulation::kAnsi,
       "a`f14:b``c`xd`d65,3:e`abcdefghijklmn f`f1"},
      {"the centring code", Emulation::kAnsi, "`C:centred"},
      {"the system's colour collector and the caller's data code", Emulation::kAnsi, "a\x0B[1Exy\x06" "Ab\x0B["},
      {"a backtick code inside the colour collector", Emulation::kAnsi, "\x0B[`f1:2E"},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetEmulation(c.emulation);
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      SCOPED_TRACE(i);
      DoorWrite(std::string_view(&c.text[i], 1));
      ExpectBitsAsTheCollectorsHold();
    }
    ResetAvatarFilter();
    ResetBacktickCodes();
    ResetRaControlCodes();
    EXPECT_EQ(OpenCodes, 0);
  }
}

// The filter's state run over another screen and back brings its bit with it.
TEST_F(OpenCodesTest, TheAvatarBitGoesWithTheFiltersStateWhenItIsExchanged) {
  SetEmulation(Emulation::kAvatar);
  DoorWrite("\x16");
  ASSERT_TRUE(AvatarCommandOpen());
  AvatarFilterState other;
  SwapAvatarFilterState(other);
  EXPECT_EQ(OpenCodes & kAvatarCommandOpen, 0);
  DoorWrite("x");
  EXPECT_EQ(SentToCaller(), "x");
  SwapAvatarFilterState(other);
  EXPECT_NE(OpenCodes & kAvatarCommandOpen, 0);
  DoorWrite("\x01\x1E");
  EXPECT_EQ(OpenCodes, 0);
  EXPECT_EQ(SentToCaller(), "x\x16\x01\x1E");
}

}  // namespace
