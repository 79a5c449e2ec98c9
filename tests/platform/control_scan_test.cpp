#include "platform/control_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "testing/clean_state_test.h"

namespace {

using ControlScanTest = CleanStateTest;

// 60h is a stop that is no control character, so the scan cannot rely on stops lying below 20h.
constexpr ControlStops kStops = MakeControlStops([](std::uint8_t b) { return b == 0x01 || b == 0x16 || b == 0x60; });
constexpr ControlStops kOnlyControls = MakeControlStops([](std::uint8_t b) { return b == 0x1B || b == 0x0D; });

// Returns the text's size when no stop occurs.
std::size_t ByteByByte(std::string_view text, const ControlStops& s) {
  std::size_t i = 0;
  while (i < text.size() && !s.stops[static_cast<std::uint8_t>(text[i])]) ++i;
  return i;
}

// Every place in and around a sixteen- and an eight-byte step (and the bytes after both),
// behind the bytes that look like stops at a first glance (other control characters, 20h
// and 61h just after one, high bytes).
TEST_F(ControlScanTest, FindsTheFirstStopWhereverItLies) {
  using namespace std::string_literals;
  const std::string lookalikes = "\x1B\x20\x02\x61\xFF\x80\x9F\x21\x1F\x20\x15\xE0\x5F\x7F\x00\x81\x20\x1B\x30\x31"s;
  const std::string fillers[] = {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS"s, lookalikes + lookalikes + "\x7F\x00\x20\x1F\x60"s};
  for (const std::string& filler : fillers)
    for (std::size_t at = 0; at <= filler.size(); ++at)
      for (char stop : {'\x01', '\x16', '`'}) {
        std::string text = filler;
        if (at < text.size()) text[at] = stop;
        for (std::size_t from = 0; from <= at && from < text.size(); ++from) {
          const std::string_view view = std::string_view(text).substr(from);
          EXPECT_EQ(FirstStop(view, kStops), ByteByByte(view, kStops)) << "stop at " << at << " from " << from;
        }
      }
}

TEST_F(ControlScanTest, AgreesWithAByteByByteScanOnRandomText) {
  // The fixed seed gives the same texts on each run.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 70, ' ');
    // About a quarter of the bytes are drawn from 00h to 21h, to make stops and their neighbours
    // frequent.
    for (char& c : text) c = static_cast<char>(random() % 4 == 0 ? random() % 0x22 : random() % 256);
    EXPECT_EQ(FirstStop(text, kStops), ByteByByte(text, kStops));
    EXPECT_EQ(FirstStop(text, kOnlyControls), ByteByByte(text, kOnlyControls));
  }
}

}  // namespace
