#include "platform/visible_text.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/clean_state_test.h"

namespace {

using VisibleTextTest = CleanStateTest;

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
  for (const char c : VisibleControlBytes(every)) EXPECT_FALSE(IsControlByte(static_cast<unsigned char>(c)));
}

}  // namespace
