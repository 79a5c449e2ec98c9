/*
 * Checks Utf8Line in both directions: Encode turns CP437 output into UTF-8 while leaving terminal
 * commands untouched, and Decode turns typed UTF-8 into CP437 keys. Both keep state between calls,
 * so the tests cut sequences at awkward places and expect the same result as for whole input.
 */
#include "platform/utf8_line.h"
#include "testing/clean_state_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Feeds one byte per call, which makes it the reference that the block test compares against.
std::string Encoded(const std::string& bytes, bool avatar) {
  Utf8Line line;
  line.SetAvatarCommands(avatar);
  std::string out;
  for (const char c : bytes) line.Encode(static_cast<std::uint8_t>(c), out);
  return out;
}

using Utf8LineTest = CleanStateTest;

// With AVATAR on, a command's parameter bytes must stay raw even when they look like glyphs. In 19
// DB 05 B0 the DB and 05 belong to the repeat and only B0 becomes a shade block. The pattern
// command carries its own length: after 16 19 02 come two pattern bytes and a count, and the next
// DB is a glyph again.
TEST_F(Utf8LineTest, GlyphsGoOutAsUtf8AndCommandsAsTheyAre) {
  const struct {
    const char* name;
    std::string bytes;
    bool avatar;
    std::string sent;
  } cases[] = {
      {"ascii and controls", "Hi\r\n\a\x08\x01\x7F", false, "Hi\r\n\a\x08\x01\x7F"},
      {"box, block, nbsp", "\xC4\xDB\xFF", false, "\u2500\u2588\u00A0"},
      {"ansi sequence", "\x1B[1;37m\x82t\x1B[0m", false, "\x1B[1;37m\u00E9t\x1B[0m"},
      {"avatar attribute", "\x16\x01\x8F\xC4", true, "\x16\x01\x8F\u2500"},
      {"avatar repeat", "\x19\xDB\x05\xB0", true, "\x19\xDB\x05\u2591"},
      {"avatar goto and fill", "\x16\x08\x05\x0A\x16\x0D\x1F\xB1\x02\x03\xB1", true,
       "\x16\x08\x05\x0A\x16\x0D\x1F\xB1\x02\x03\u2592"},
      {"avatar pattern", "\x16\x19\x02\xDB\xB0\x03\xDB", true, "\x16\x19\x02\xDB\xB0\x03\u2588"},
      {"repeat byte without avatar", "\x19\xDB\x05", false, "\x19\u2588\x05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encoded(c.bytes, c.avatar), c.sent);
  }
}

// Output handed over in blocks, cut anywhere (inside AVATAR commands too), goes out as it
// does byte by byte.
TEST_F(Utf8LineTest, BlocksGoOutAsTheirBytesDoOneByOne) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(11);
  const std::string pieces[] = {"\x16\x01\x8F", "\x19\xDB\x05", "\x16\x19\x02\xDB\xB0\x03", "\x16\x08\x05",
                                "\xC4\xDB\xFF", "text ", "\x1B[1m", "\x16\x7F",
                                "a run of plain text longer than eight", "\r\n\t\x07", "\x80\x81\x82\xFE"};
  for (int round = 0; round < 500; ++round) {
    std::string bytes;
    while (bytes.size() < 60) bytes += pieces[random() % std::size(pieces)];
    bytes += bytes;  // blocks long enough for runs of eight at every place
    for (bool avatar : {false, true}) {
      Utf8Line line;
      line.SetAvatarCommands(avatar);
      std::string out;
      for (std::size_t at = 0; at < bytes.size();) {
        // Lengths run from 0 to 40, so empty blocks are tried too; they leave the position
        // unchanged and the loop simply draws again.
        const std::size_t length = std::min<std::size_t>(random() % 41, bytes.size() - at);
        line.Encode(std::string_view(bytes).substr(at, length), out);
        at += length;
      }
      EXPECT_EQ(out, Encoded(bytes, avatar));
    }
  }
}

// A broken sequence is dropped without taking the byte that broke it: E2 94 q gives q, and E2 C3
// A9 still gives 82 for the accented letter. The smiley and the house are dropped although CP437
// has glyphs for them, at 01 and 7F, codes that as keys are control characters.
TEST_F(Utf8LineTest, TypedUtf8BecomesCp437KeysAndTheRestIsDropped) {
  const struct {
    const char* name;
    std::vector<std::string> reads;
    std::string keys;
  } cases[] = {
      {"ascii and escape keys", {"a\r\x1B[A"}, "a\r\x1B[A"},
      {"accented letters", {"\u00E9\u00C5\u00DF"}, "\x82\x8F\xE1"},
      {"split across reads", {"x\xC3", "\xA9y", "\xE2\x94", "\x80"}, "x\x82y\xC4"},
      {"emoji", {"a\U0001F600b"}, "ab"},
      {"emoji split", {"\xF0\x9F", "\x98", "\x80z"}, "z"},
      {"no cp437 form", {"\u20AC\u263A\u2302"}, ""},
      {"stray continuation", {"\x80\xBF" "a"}, "a"},
      {"overlong and surrogate", {"\xC0\xAF\xE0\x80\xAF\xED\xA0\x80" "b"}, "b"},
      {"cut short by ascii", {"\xE2\x94q"}, "q"},
      {"cut short by a lead", {"\xE2\xC3\xA9"}, "\x82"},
      {"invalid leads", {"\xF5\xFF\xFE" "c"}, "c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One line object serves all the reads of a case, since it holds the unfinished sequence
    // between them.
    Utf8Line line;
    std::string keys;
    for (const std::string& read : c.reads) line.Decode(read, keys);
    EXPECT_EQ(keys, c.keys);
  }
}

}  // namespace
