/*
 * Finds each answer's length byte by its number and reads or writes the text behind it; both
 * directions share the offset and capacity functions, so they agree on the layout.
 */
#include "info/application_record.h"

#include <algorithm>

namespace {
constexpr std::size_t kShortField = 71;  // String of 70
constexpr std::size_t kCommentOffset = 781;
}  // namespace

std::size_t AnswerOffset(int n) {
  // Answer 3 starts at 2 * 71 = 142; answer 11 ends just before 781, where the comment begins.
  return n == kApplicationAnswers ? kCommentOffset : static_cast<std::size_t>(n - 1) * kShortField;
}

std::size_t AnswerCapacity(int n) { return n == kApplicationAnswers ? 80 : 70; }

void SetAnswer(ApplicationRecord& record, int n, std::string_view text) {
  const std::size_t at = AnswerOffset(n);
  const std::size_t capacity = AnswerCapacity(n);
  const std::size_t length = std::min(text.size(), capacity);
  // Clears the length byte and the whole field first, so a shorter answer leaves nothing of a
  // longer one behind it.
  std::fill_n(record.bytes.begin() + static_cast<std::ptrdiff_t>(at), capacity + 1, std::uint8_t{0});
  record.bytes[at] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, record.bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

std::string_view Answer(const ApplicationRecord& record, int n) {
  const std::size_t at = AnswerOffset(n);
  // A length byte larger than the field is cut to the capacity, so the view cannot run into the
  // next answer. The view points into the record and lasts only as long as it.
  const std::size_t length = std::min<std::size_t>(record.bytes[at], AnswerCapacity(n));
  return {reinterpret_cast<const char*>(record.bytes.data() + at + 1), length};
}
