/*
 * Rearranges an "MM-DD-YY" date into the layout asked for, or the one in the caller's record,
 * after a range check of its three numbers.
 */
#include "doorkit/session/date_format.h"

#include <cstddef>

#include "doorkit/session/language.h"
#include "doorkit/session/session.h"
#include "doorkit/text/text_helpers.h"

namespace {

constexpr std::size_t kDateFormatAt = 1157;  // DateFormat in the caller's record

// A number of a "MM-DD-YY" date: the characters at 0-based position pos and the next one.
std::uint8_t DatePart(const Text& date, std::size_t pos) {
  return static_cast<std::uint8_t>(TextToInt(date.Sub(pos, 2)));
}

}  // namespace

Text FormatDate(const Text& date_text, std::uint8_t format) {
  const Text date = date_text.Sub(0, 8);
  const std::uint8_t month = DatePart(date, 0);
  const std::uint8_t day = DatePart(date, 3);
  const std::uint8_t year = DatePart(date, 6);
  // Each number is checked alone, so "02-31-95" passes. The refusal text is nine characters, as
  // long as a numeric date with its closing blank.
  if (month < 1 || month > 12 || day < 1 || day > 31 || year > 99) return "Invalid  ";

  if (format == 0) format = Session().ExitInfoRecord.U8(kDateFormatAt);
  const Text mm = date.Sub(0, 2), dd = date.Sub(3, 2), yy = date.Sub(6, 2);
  switch (format) {
    case 1: return dd + "-" + mm.view() + "-" + yy.view() + " ";
    case 2: return mm + "-" + dd.view() + "-" + yy.view() + " ";
    case 3: return yy + "-" + mm.view() + "-" + dd.view() + " ";
    default:
      // "03-05-95" gives "05-", language text 386 and "-95". Any format outside 1 to 3 ends here,
      // also a 0 from the record.
      return date.Sub(3, 3) + DoorLangText(static_cast<std::uint16_t>(383 + month)).view() +
             date.Sub(5, 3).view();
  }
}
