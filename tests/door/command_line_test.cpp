/*
 * Checks which spellings of the first command line parameter ask for help and which ask to hide
 * local logons.
 */
#include "door/command_line.h"
#include "testing/clean_state_test.h"

#include <gtest/gtest.h>

namespace {

using VeldranCommandLineTest = CleanStateTest;

TEST_F(VeldranCommandLineTest, FirstParameter) {
  struct Case {
    const char* param;
    bool help;
    bool no_local;
  };
  // Each parameter goes through both checks, so a row also proves that a help switch is not taken
  // for NOLOCAL, nor the reverse.
  const Case cases[] = {
      {"/?", true, false},
      {"?", true, false},
      {"-?", false, false},
      {"/h", false, false},
      {"/?x", false, false},
      {"", false, false},
      {"NOLOCAL", false, true},
      {"nolocal", false, true},
      {"NoLocal", false, true},
      {"NOLOCALX", false, false},     // a further character is another word
      {"NOLOCAL   ", false, false},   // blanks are characters too
      {"NOLOCA", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsHelpParameter(c.param), c.help) << c.param;
    EXPECT_EQ(IsNoLocalParameter(c.param), c.no_local) << c.param;
  }
}

}  // namespace
