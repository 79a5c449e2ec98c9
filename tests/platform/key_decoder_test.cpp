/*
 * Feeds terminal bytes to the key decoder and checks the PC keys that come out: a plain character
 * as one byte, an extended key as a zero byte and its scan code. KeyDecoder holds the unfinished
 * bytes between calls of DecodeKeys, whose last argument says that the wait for more is over. One
 * table of sequences is run twice, whole and cut at every position, so the result must not depend
 * on how the reads fall. Further tests cover the wait limit, the Alt letters and MatchKey, which
 * judges the start of its input without a decoder.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "testing/clean_state_test.h"

namespace {

using namespace std::string_literals;

// Built from a list of characters because a C string literal would end at the leading zero byte.
std::string Ext(std::uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

// The shift flags expected are those of the last key in the input: ESC O x gives Alt+O and then x,
// and so expects 0.
struct KeyCase {
  std::string input;
  std::string pc_keys;
  std::uint8_t shift_flags = 0;
};

// Sequences complete without any wait.
const KeyCase kTestCase[] = {
    // Cursor keys, ANSI and application mode.
    {"\x1B[A", Ext(kScanUp)},
    {"\x1B[B", Ext(kScanDown)},
    {"\x1B[C", Ext(kScanRight)},
    {"\x1B[D", Ext(kScanLeft)},
    {"\x1BOA", Ext(kScanUp)},
    {"\x1BOB", Ext(kScanDown)},
    {"\x1BOC", Ext(kScanRight)},
    {"\x1BOD", Ext(kScanLeft)},
    // Home and End in every form.
    {"\x1B[H", Ext(kScanHome)},
    {"\x1B[F", Ext(kScanEnd)},
    {"\x1B[1~", Ext(kScanHome)},
    {"\x1B[4~", Ext(kScanEnd)},
    {"\x1B[7~", Ext(kScanHome)},
    {"\x1B[8~", Ext(kScanEnd)},
    {"\x1BOH", Ext(kScanHome)},
    {"\x1BOF", Ext(kScanEnd)},
    // Editing keys.
    {"\x1B[5~", Ext(kScanPgUp)},
    {"\x1B[6~", Ext(kScanPgDn)},
    {"\x1B[2~", Ext(kScanIns)},
    {"\x1B[3~", Ext(kScanDel)},
    // Function keys: PF1-PF4, VT220, Linux console.
    {"\x1BOP", Ext(59)},
    {"\x1BOQ", Ext(60)},
    {"\x1BOR", Ext(61)},
    {"\x1BOS", Ext(62)},
    {"\x1B[11~", Ext(59)},
    {"\x1B[12~", Ext(60)},
    {"\x1B[13~", Ext(61)},
    {"\x1B[14~", Ext(62)},
    {"\x1B[15~", Ext(63)},
    {"\x1B[17~", Ext(64)},
    {"\x1B[18~", Ext(65)},
    {"\x1B[19~", Ext(66)},
    {"\x1B[20~", Ext(67)},
    {"\x1B[21~", Ext(68)},
    {"\x1B[[A", Ext(59)},
    {"\x1B[[B", Ext(60)},
    {"\x1B[[C", Ext(61)},
    {"\x1B[[D", Ext(62)},
    {"\x1B[[E", Ext(63)},
    // Modifier forms: the plain key, the modifiers as shift flags.
    {"\x1B[1;5A", Ext(kScanUp), kShiftCtrl},
    {"\x1B[1;2B", Ext(kScanDown), kShiftLeft},
    {"\x1B[1;3H", Ext(kScanHome), kShiftAlt},
    {"\x1B[5;5~", Ext(kScanPgUp), kShiftCtrl},
    {"\x1B[3;8~", Ext(kScanDel), kShiftLeft | kShiftAlt | kShiftCtrl},
    {"\x1B[1;2P", Ext(59), kShiftLeft},
    {"\x1B[21;2~", Ext(68), kShiftLeft},
    // Alt+letter, both cases.
    {"\x1B" "a", Ext(30), kShiftAlt},
    {"\x1B" "Q", Ext(16), kShiftAlt | kShiftLeft},  // Alt-Shift-Q: Shift is told
    {"\x1B" "C", Ext(46), kShiftAlt | kShiftLeft},
    {"\x1B" "m", Ext(50), kShiftAlt},
    {"\x1BOx", Ext(24) + "x", 0},  // Alt+O, then x
    // Plain bytes, Backspace.
    {"a", "a"},
    {"\r", "\r"},
    {"\x03", "\x03"},
    {"\x7F", "\x08"},
    {"\x08", "\x08"},
    // Typed characters in UTF-8 as CP437 bytes.
    {"\xC3\xA9", "\x82"},         // é
    {"\xE2\x96\xA0", "\xFE"},     // ■
    {"\xE2\x82\xAC", "?"},        // € is not in the code page
    {"\xE2\x98\xBA", "?"},        // ☺ is shown for 01h but typed it is no key
    {"\xE9x", "\xE9x"},           // not UTF-8: passed through
    // Unknown sequences pass through as their bytes.
    {"\x1B[99~", "\x1B[99~"},
    {"\x1B[?1;2c", "\x1B[?1;2c"},
    {"\x1B[1A", "\x1B[1A"},
    {"\x1B[1;2;3A", "\x1B[1;2;3A"},
    {"\x1B\x1B[A", "\x1B"s + Ext(kScanUp)},
    {"\x1B[\x01", "\x1B[\x01"s},  // a control byte breaks the sequence
    {"\x1B[[Z", "\x1B[[Z"},
    // Several keys in one read.
    {"\x1B[A\x1B[Bx", Ext(kScanUp) + Ext(kScanDown) + "x"},
};

using KeyDecoderTest = CleanStateTest;

TEST_F(KeyDecoderTest, DecodesEachSequenceInOneRead) {
  for (const KeyCase& c : kTestCase) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    // A new decoder for each case, as pending bytes would otherwise run into the next one.
    KeyDecoder decoder;
    const DecodedKeys out = DecodeKeys(decoder, c.input, false);
    EXPECT_EQ(out.pc_keys, c.pc_keys);
    EXPECT_EQ(out.shift_flags, c.shift_flags);
    // Each sequence in the table must be settled by its own bytes, without the escape wait.
    EXPECT_FALSE(KeysPending(decoder));
  }
}

TEST_F(KeyDecoderTest, DecodesEachSequenceSplitAcrossTwoReads) {
  for (const KeyCase& c : kTestCase) {
    // Starts at 1 so that both reads have bytes; inputs of a single byte are not split at all.
    for (std::size_t split = 1; split < c.input.size(); ++split) {
      SCOPED_TRACE(testing::PrintToString(c.input) + " split at " + std::to_string(split));
      KeyDecoder decoder;
      std::string keys = DecodeKeys(decoder, c.input.substr(0, split), false).pc_keys;
      // Only the flags of this second read are compared, because the last key is always completed
      // by it. Keys of the first read may already have come out, so the key bytes of both are
      // joined.
      const DecodedKeys rest = DecodeKeys(decoder, c.input.substr(split), false);
      keys += rest.pc_keys;
      EXPECT_EQ(keys, c.pc_keys);
      EXPECT_EQ(rest.shift_flags, c.shift_flags);
      EXPECT_FALSE(KeysPending(decoder));
    }
  }
}

TEST_F(KeyDecoderTest, AltLettersFollowThePcKeyboardRows) {
  // Scan codes rise by one along a keyboard row. M is the seventh letter of its row, so it gets 44
  // + 6 = 50.
  struct Row {
    std::string_view letters;
    std::uint8_t first_scan;
  };
  for (const Row row : {Row{"QWERTYUIOP", 16}, Row{"ASDFGHJKL", 30}, Row{"ZXCVBNM", 44}}) {
    for (std::size_t i = 0; i < row.letters.size(); ++i) {
      // Setting bit 20h turns a capital into its small letter; both must give the same scan code.
      for (const char letter : {row.letters[i], static_cast<char>(row.letters[i] | 0x20)}) {
        SCOPED_TRACE(letter);
        KeyDecoder decoder;
        std::string keys = DecodeKeys(decoder, "\x1B"s + letter, false).pc_keys;
        // For the other letters this second call adds nothing, since the first has already given
        // the key.
        keys += DecodeKeys(decoder, {}, true).pc_keys;  // ESC O waits: it may start SS3
        EXPECT_EQ(keys, Ext(static_cast<std::uint8_t>(row.first_scan + i)));
      }
    }
  }
}

// What is pending waits until the caller says the escape wait is over.
TEST_F(KeyDecoderTest, CutOffSequencesWaitForTheEscapeTimeout) {
  // The input is decoded first without a time limit, then once more with no new bytes and the
  // verdict of EscapeWaitOver. The pairs at 49 and 50 ms pin the limit: at 50 the wait is over.
  struct WaitCase {
    std::string input;
    int waited_ms;
    std::string pc_keys;  // empty: still waiting
  };
  const WaitCase cases[] = {
      {"\x1B", 0, ""},
      {"\x1B", 49, ""},
      {"\x1B", 50, "\x1B"},
      {"\x1B", 500, "\x1B"},
      {"\x1BO", 49, ""},
      {"\x1BO", 50, Ext(24)},  // Alt+O
      {"\x1B[", 49, ""},
      {"\x1B[", 50, "\x1B["},
      {"\x1B[1;5", 50, "\x1B[1;5"},
      {"\x1B[[", 50, "\x1B[["},
      {"\xC3", 49, ""},
      {"\xC3", 50, "\xC3"},
      {"\x1B\x1B", 49, "\x1B"},  // the first ESC cannot start a sequence any more
      {"\x1B\x1B", 50, "\x1B\x1B"},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input) + " after " + std::to_string(c.waited_ms) + " ms");
    KeyDecoder decoder;
    std::string keys = DecodeKeys(decoder, c.input, false).pc_keys;
    keys += DecodeKeys(decoder, {}, EscapeWaitOver(c.waited_ms)).pc_keys;
    EXPECT_EQ(keys, c.pc_keys);
    // Every input here ends unfinished, so something is pending exactly as long as the wait runs,
    // and nothing once it is over.
    EXPECT_EQ(KeysPending(decoder), !EscapeWaitOver(c.waited_ms));
  }
}

TEST_F(KeyDecoderTest, RecogniserAnswersCompleteNotMineOrPartial) {
  // The length is how many bytes the answer settles. For ESC [ 9 9 ~ all 5 are passed through, but
  // for ESC ! only the ESC, so the character after it is looked at afresh. A partial match settles
  // none and gives 0.
  struct MatchCase {
    std::string input;
    KeyMatch match;
    std::size_t length;
  };
  const MatchCase cases[] = {
      {"\x1B[5~rest", KeyMatch::kComplete, 4},
      {"\x1B[A\x1B[B", KeyMatch::kComplete, 3},
      {"\x1B[99~", KeyMatch::kNotMine, 5},
      {"\x1B!", KeyMatch::kNotMine, 1},
      {"\x1B[", KeyMatch::kPartial, 0},
      {"\x1B[21", KeyMatch::kPartial, 0},
      {"\x1B", KeyMatch::kPartial, 0},
      {"\xE2\x96", KeyMatch::kPartial, 0},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    const KeyMatchResult r = MatchKey(c.input, false);
    EXPECT_EQ(r.match, c.match);
    EXPECT_EQ(r.length, c.length);
  }
}

TEST_F(KeyDecoderTest, OverlongSequenceIsPassedThroughNotKeptWaiting) {
  // 42 bytes with no final letter or tilde. Digits could go on without end, so the decoder must
  // give up by itself and release every byte in order.
  const std::string sequence = "\x1B[" + std::string(40, '1');
  KeyDecoder decoder;
  const DecodedKeys out = DecodeKeys(decoder, sequence, false);
  EXPECT_EQ(out.pc_keys, sequence);
  EXPECT_FALSE(KeysPending(decoder));
}

}  // namespace
