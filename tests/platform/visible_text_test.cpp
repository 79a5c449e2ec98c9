/*
 * Pins down two ways of making text harmless to show on a terminal. VisibleText reads its input as
 * UTF-8 and writes controls and malformed bytes as \xNN, while VisibleControlBytes treats each
 * byte alone and uses caret notation. Each gets a table of exact results, then a sweep over all
 * 256 byte values.
 */
#include "platform/visible_text.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/clean_state_test.h"

namespace {

using VisibleTextTest = CleanStateTest;

TEST_F(VisibleTextTest, ShowsWhatATerminalWouldActOnAndKeepsTheRest) {
  using namespace std::string_literals;
  // The s suffix keeps text after an embedded 00h, and the split literals stop a hex escape from
  // swallowing the digits of "31m".
  const struct {
    std::string text;
    std::string visible;
  } cases[] = {
      {"Remote Caller", "Remote Caller"},
      {"J\xC3\xB6rg \xE2\x86\x90 \xF0\x9F\x98\x80", "J\xC3\xB6rg \xE2\x86\x90 \xF0\x9F\x98\x80"},  // ö ← 😀
      {"\x1B]2;owned\x07", "\\x1B]2;owned\\x07"},                // a window title set
      {"\x1B[2J\x1B[31mred", "\\x1B[2J\\x1B[31mred"},
      {"line\r\nnext\ttab", "line\\x0D\\x0Anext\\x09tab"},
      {"a\0b\x7F"s, "a\\x00b\\x7F"},
      {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},                        // CSI as a C1 control
      {"\x9B" "31m \x9C", "\\x9B31m \\x9C"},                      // lone C1 bytes
      {"J\x94rg", "J\\x94rg"},                                    // CP437 ö: not UTF-8
      {"\xC3", "\\xC3"},                                          // cut short
      {"\xC0\xAF \xE0\x80\xAF", "\\xC0\\xAF \\xE0\\x80\\xAF"},    // overlong "/"
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                        // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},               // above U+10FFFF
      {"\xE2\x82", "\\xE2\\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text), c.visible) << c.visible;
}

// Whatever goes in, what comes out is printable ASCII or well-formed UTF-8 without controls.
TEST_F(VisibleTextTest, NoByteOfAnyInputSurvivesAsAControl) {
  std::string all;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // In ascending order no lead byte meets a valid continuation (C2h is followed by C3h), so every
  // byte from 80h up must come out escaped, leaving pure ASCII.
  const std::string visible = VisibleText(all + all);
  for (unsigned char c : visible) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(c);
}

// The caret letter is the byte with bit 6 flipped: 0Bh gives 4Bh, "K", and 7Fh gives 3Fh, "?".
TEST_F(VisibleTextTest, ControlBytesBecomeCaretNotationAndNothingElseChanges) {
  using namespace std::string_literals;
  const struct {
    std::string text, visible;
  } cases[] = {
      {"Carrier lost.", "Carrier lost."},
      {"Bob\x0BX", "Bob^KX"},
      {"\x1B[2J\x07", "^[[2J^G"},
      {"\x01\x06Z\x17", "^A^FZ^W"},
      {"a\0b"s, "a^@b"},
      {"line\r\nnext", "line^M^Jnext"},
      {"\x7F\x1F", "^?^_"},
      {"S\x9Bren \x8E\xFF", "S\x9Bren \x8E\xFF"},  // the code page's letters stay
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleControlBytes(c.text), c.visible) << c.visible;
}

TEST_F(VisibleTextTest, NoByteOfTheVisibleFormActs) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  // Bytes from 80h up stay as they are, so this also requires IsControlByte to reject 9Bh.
  for (const char c : VisibleControlBytes(every)) EXPECT_FALSE(IsControlByte(static_cast<unsigned char>(c)));
}

}  // namespace
