/*
 * Checks the byte layout of the application record through SetAnswer, Answer and the raw bytes:
 * twelve fields laid end to end, each a length byte, the text and zeros up to the field's end.
 */
#include "info/application_record.h"
#include "testing/clean_state_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ApplicationRecordTest = CleanStateTest;

TEST_F(ApplicationRecordTest, AnswersLieAtTheirOffsetsWithLengthBytesAndZerosAfter) {
  ApplicationRecord record;
  for (int n = 1; n <= kApplicationAnswers; ++n) SetAnswer(record, n, std::string(static_cast<std::size_t>(n), 'a' + n));
  EXPECT_EQ(sizeof record.bytes, 862u);
  for (int n = 1; n <= kApplicationAnswers; ++n) {
    // Field 12 also follows the plain spacing, 11 * 71 = 781; only its width differs, 81 bytes for
    // up to 80 characters.
    const std::size_t at = n == 12 ? 781 : static_cast<std::size_t>(n - 1) * 71;
    const std::size_t field = n == 12 ? 81 : 71;
    EXPECT_EQ(record.bytes[at], n) << n;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(n); ++i) EXPECT_EQ(record.bytes[at + i], 'a' + n) << n;
    for (std::size_t i = static_cast<std::size_t>(n) + 1; i < field; ++i) EXPECT_EQ(record.bytes[at + i], 0) << n;
    EXPECT_EQ(Answer(record, n), std::string(static_cast<std::size_t>(n), 'a' + n));
  }
}

TEST_F(ApplicationRecordTest, AnAnswerIsCutToItsFieldAndAShorterOneClearsTheRest) {
  ApplicationRecord record;
  SetAnswer(record, 1, std::string(90, 'x'));
  SetAnswer(record, 12, std::string(90, 'y'));
  EXPECT_EQ(record.bytes[0], 70);
  EXPECT_EQ(record.bytes[71], 0);  // the next field untouched
  EXPECT_EQ(record.bytes[781], 80);
  EXPECT_EQ(record.bytes[861], 'y');
  SetAnswer(record, 1, "ab");
  EXPECT_EQ(Answer(record, 1), "ab");
  // Bytes 3 to 70 held x before; the first and last of them show that the shorter answer cleared
  // the rest.
  EXPECT_EQ(record.bytes[3], 0);
  EXPECT_EQ(record.bytes[70], 0);
}

}  // namespace
