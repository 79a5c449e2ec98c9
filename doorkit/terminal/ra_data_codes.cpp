/*
 * Turns the character after a ^F or ^K into the text to show in its place. UserDataCode and
 * SystemDataCode are each one switch, most of whose cases read the session's exit record through
 * Record() and pass the value through a small helper for numbers, flags, dates or ratios. Yes/no
 * answers and some names are fetched by number from the language texts. Some system codes go
 * beyond the record, to the clock, the message base files or the session's line number. No state
 * is kept here between calls.
 */
#include "doorkit/terminal/ra_data_codes.h"

#include <cstdint>

#include "doorkit/session/date_format.h"
#include "doorkit/session/language.h"
#include "doorkit/session/session.h"
#include "doorkit/text/text_helpers.h"
#include "doorkit/terminal/message_base_counts.h"
#include "platform/clock.h"

namespace {

constexpr std::uint16_t kYesText = 117;
constexpr std::uint16_t kNoText = 118;
// A base number: a DateFormat of 2 asks for language text 478.
constexpr std::uint16_t kDateFormatNames = 476;  // + DateFormat
constexpr std::uint16_t kNobodyText = 489;
constexpr std::uint16_t kPersonalCodeNames = 651;  // + PersonalCode 0 to 2

// Hands out a reference, not a copy, so a code shows the record as it stands at that moment.
const ExitInfoImage& Record() { return Session().ExitInfoRecord; }

Text YesNo(bool set) { return DoorLangText(set ? kYesText : kNoText); }
// The shift binds tighter than the &: for byte 0x08 and bit 3, 0x08 >> 3 is 1, so the result is
// true. Bit 0 is the lowest.
bool Bit(std::uint8_t byte, int bit) { return (byte >> bit & 1) != 0; }
Text CallerDate(const Text& date) { return FormatDate(date, 0); }

// A ratio of two counts as 32-bit numbers; a divisor that comes to 0 (a count of -1 in a
// damaged record) gives 0 rather than a fault.
Text Ratio(std::int32_t dividend, std::int32_t divisor_less_one) {
  // Widened before the addition, so a count of INT32_MAX cannot overflow. The added 1 also lets a
  // count of 0 divide: 10 against 4 gives 10 / 5 = 2, and 10 against 0 gives 10.
  const std::int64_t divisor = std::int64_t{divisor_less_one} + 1;
  if (divisor == 0) return "0";
  const std::int64_t ratio = dividend / divisor;
  // INT32_MIN divided by -1 comes to 2147483648, one more than 32 bits hold, hence the cap.
  return IntToText(ratio > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(ratio));
}

// "Ann Lee" gives "Ann"; a name without a blank comes back whole, and one that starts with a blank
// gives an empty text.
Text FirstWord(const Text& name) {
  const std::size_t blank = name.view().find(' ');
  return blank == std::string_view::npos ? name : name.Sub(0, blank);
}

Text TodaysWeekday() { return WeekdayText(GetDate().weekday); }

}  // namespace

Text UserDataCode(std::uint8_t c) {
  const ExitInfoImage& r = Record();
  switch (UpCase437(c)) {
    case 'A': return r.UserName();
    case 'B': return r.UserLocation();
    case 'D': return r.DataPhone();
    case 'E': return r.VoicePhone();
    case 'F': return CallerDate(r.LastCallDate());
    case 'G': return r.LastCallTime();
    case 'H': return FlagText(r.UserFlags(0));
    case 'I': return FlagText(r.UserFlags(1));
    case 'J': return FlagText(r.UserFlags(2));
    case 'K': return FlagText(r.UserFlags(3));
    case 'L': return IntToText(r.NetmailCredit());
    case 'M': return IntToText(r.MsgsPosted());
    case 'N': return IntToText(r.HighRead());
    case 'O': return IntToText(r.Security());
    case 'P': return IntToText(r.TimesCalled());
    case 'Q': return IntToText(r.UploadCount());
    case 'R': return IntToText(r.UploadKb());
    case 'S': return IntToText(r.DownloadCount());
    case 'T': return IntToText(r.DownloadKb());
    case 'U': return IntToText(r.MinutesUsed());
    case 'V': return IntToText(r.ScreenLength());
    case 'W': return FirstWord(r.UserName());
    case 'X': return YesNo(Bit(r.UserAttr(), 3));
    case 'Y': return YesNo(Bit(r.UserAttr(), 2));
    case 'Z': return YesNo(Bit(r.UserAttr(), 1));
    case '0': return YesNo(Bit(r.UserAttr(), 6));
    case '1': return YesNo(Bit(r.UserAttr(), 7));
    case '2': return YesNo(Bit(r.UserAttr2(), 0));
    case '8': return YesNo(Bit(r.UserAttr2(), 1));
    case ';': return YesNo(Bit(r.UserAttr2(), 2));
    case '3': return r.UserHandle();
    case '4': return CallerDate(r.FirstCallDate());
    case '5': return CallerDate(r.BirthDate());
    case '6': return CallerDate(r.ExtraDate());
    case '<': return DoorLangText(static_cast<std::uint16_t>(kDateFormatNames + r.DateFormat()));
    case '=': return YesNo(!r.ForwardName().empty());
    case '>': return r.ForwardName().empty() ? DoorLangText(kNobodyText) : r.ForwardName();
    // The upload figure goes in as it is, since Ratio adds the 1 itself.
    case '?': return Ratio(r.DownloadCount(), r.UploadCount());
    case '@': return Ratio(r.DownloadKb(), r.UploadKb());
    case '[': return IntToText(r.SpeedLimit());
    case '\\': return Session().LanguageRecord.Name();
    case ']': return r.UserComment();
    case '$': return r.AddressLine1();
    case '%': return r.AddressLine2();
    case '&': return r.AddressLine3();
    case '\'':
      // Checked before the addition, so that only texts 651 to 653 can be asked for.
      if (r.PersonalCode() > 2) return {};
      return DoorLangText(static_cast<std::uint16_t>(kPersonalCodeNames + r.PersonalCode()));
    default: return {};
  }
}

Text SystemDataCode(std::uint8_t c) {
  const ExitInfoImage& r = Record();
  switch (UpCase437(c)) {
    case '1': return IntToText(r.MsgArea());
    case '2': return IntToText(r.FileArea());
    case 'A': return IntToText(r.TotalCalls());
    case 'B': return r.LastCallerName();
    // C, D and E do not follow the order of the words in the file: they take offsets 4, 0 and 2.
    case 'C': return MessageInfoWord(4);
    case 'D': return MessageInfoWord(0);
    case 'E': return MessageInfoWord(2);
    case 'F': return IntToText(r.ExtraCount());
    case 'G': return TodaysWeekday();
    // Cut from the same text that G shows, so the two agree on the day's name.
    case 'S': return TodaysWeekday().Sub(0, 3);
    case 'H': return UserCount();
    case 'I': return NowText(false, false);
    case 'J': return CallerDate(TodayText());
    case 'M': return IntToText(r.MinutesUsed());
    case 'N':
    case 'P': return "00";
    case 'O': return IntToText(r.TimeLeft());
    case 'R': return IntToText(r.BaudRate());
    case 'V': return r.EventTime();
    case 'W': return IntToText(Session().LineNumber);
    default: return {};
  }
}
