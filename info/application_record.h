// ApplicationRecord: the .app file, one record of 862 bytes. Twelve answers, each a length
// byte followed by its characters: answers 1 to 11 in fields of 71 bytes (String of 70) from
// offset 0, the comment in a field of 81 bytes (String of 80) at offset 781. The bytes after
// an answer up to the end of its field are zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::size_t kApplicationRecordSize = 862;
inline constexpr int kApplicationAnswers = 12;

struct ApplicationRecord {
  std::array<std::uint8_t, kApplicationRecordSize> bytes{};
};

// Offset of answer n (1 to 12) and the most characters its field holds.
std::size_t AnswerOffset(int n);
std::size_t AnswerCapacity(int n);

// Stores answer n; characters beyond the field's capacity are cut, the rest of the field zeroed.
void SetAnswer(ApplicationRecord& record, int n, std::string_view text);
std::string_view Answer(const ApplicationRecord& record, int n);
