// The base of every test fixture: the program's whole state as at program start before each
// test, and again after it, so that no test depends on another's leftovers.
#pragma once

#include <gtest/gtest.h>

#include "testing/state_reset.h"

class CleanStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEverything(); }
  void TearDown() override { ResetEverything(); }
};
