/*
 * Keeps the sysop's paging choice in a small text file and works out from it whether paging is on.
 * The file is opened anew for each question and nothing is remembered here, so a change made by
 * another node counts from the next call. Only the setting for paging hours goes on to compare the
 * clock with the configured times.
 */
#include "doorkit/console/paging_status.h"

#include <optional>
#include <string>

#include "doorkit/session/session.h"
#include "doorkit/text/text_helpers.h"
#include "platform/clock.h"
#include "platform/runtime.h"

namespace {

std::string PagingFile() { return Session().BbsDir.str() + "PageStat.RA"; }

// A decimal number and nothing else, within 32 bits.
std::optional<std::int64_t> WholeNumber(const Text& text) {
  const Text trimmed = Trim(text);
  const std::string_view digits = trimmed.view();
  std::size_t i = digits.empty() || (digits[0] != '-' && digits[0] != '+') ? 0 : 1;
  // Catches both an empty text and a sign standing alone.
  if (i == digits.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return std::nullopt;
    value = value * 10 + (digits[i] - '0');
    // Tested after each digit, so the 64-bit value cannot overflow however long the line is.
    if (value > INT32_MAX) return std::nullopt;
  }
  return digits[0] == '-' ? -value : value;
}

bool WithinPagingHours() {
  const BbsConfigImage& config = Session().BbsConfigRecord;
  const std::uint8_t weekday = GetDate().weekday % kWeekdays;
  const std::string start = config.PageStartTimes(weekday).str();
  const std::string end = config.PageEndTimes(weekday).str();
  const std::string now = NowText(false, false).str();
  // Both ends are excluded: with 08:00 to 22:00, paging starts at 08:01 and 21:59 is its last
  // minute. Comparing texts works only while hours have two digits.
  if (start < end) return start < now && now < end;
  return now > start || now < end;  // across midnight, or start and end equal
}

}  // namespace

std::uint8_t ReadPagingStatus() {
  TextRec f;
  AssignText(f, PagingFile());
  f.lf_ends_line = true;  // a board on Linux writes LF alone
  if (TextReset(f) != 0) return kPagingHours;
  const Text first_line(TextReadLn(f));
  IoCheck(TextClose(f));
  const std::optional<std::int64_t> number = WholeNumber(first_line);
  if (!number) return kPagingHours;
  // Only the low byte counts: 258 reads as 2, and -1 as 255, which PagingIsOn treats as off.
  return static_cast<std::uint8_t>(*number & 0xFF);
}

void WritePagingStatus(std::uint8_t status) {
  TextRec f;
  AssignText(f, PagingFile());
  IoCheck(TextRewrite(f));
  TextWriteLn(f, IntToText(status).view());
  IoCheck(TextClose(f));
}

bool PagingIsOn() {
  switch (ReadPagingStatus()) {
    case kPagingHours: return WithinPagingHours();
    case kPagingOn: return true;
    default: return false;
  }
}
