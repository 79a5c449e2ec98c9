/*
 * Turns a text number into a fixed English wording by a binary search in a table built at compile
 * time. The search relies on ascending numbers, so a new entry has to go in at its numeric place,
 * not at the end. The code keeps no state and reads no file, so a lookup needs no set-up.
 * LangTextFromRal comes here when the language file's own text turns out empty.
 */
#include "doorkit/session/language_builtin.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct BuiltinText {
  // The search key. Numbers may have gaps, so an entry's place in the table says nothing about its
  // number.
  std::uint16_t number;
  // A view of a string literal, which lives as long as the program, so the table owns no memory.
  std::string_view text;
};

// Sorted by number.
constexpr std::array kBuiltinTexts{
    BuiltinText{1, "Y Yes"},
    BuiltinText{2, "N No"},
    BuiltinText{37, "Sorry, but your access to this system has been suspended by the sysop."},
    BuiltinText{40, "minutes"},
    BuiltinText{64, "Sorry, daily time limit exceeded -- call back tomorrow."},
    BuiltinText{65, "WARNING -- Time remaining:"},
    BuiltinText{66, "* User Inactivity Timeout, Disconnecting *"},
    BuiltinText{67, "You are about to be disconnected for inactivity!"},
    BuiltinText{68, "YN= Continue? [Yes/no/=]"},
    BuiltinText{69, "Sysop breaking in for a chat:"},
    BuiltinText{71, "Sysop chat mode ended"},
    BuiltinText{98, "Choose a user (enter the line number): "},
    BuiltinText{99, "Sorry, there isn't anyone on that line"},
    BuiltinText{100, "doesn't wish to be disturbed."},
    BuiltinText{102, "Message to"},
    BuiltinText{104, "Aborted."},
    BuiltinText{105, "Processing..."},
    BuiltinText{106, "Message sent"},
    BuiltinText{117, "ON "},
    BuiltinText{118, "OFF"},
    BuiltinText{168, "Callers On-Line to"},
    // The column headings of the who-is-on list; the blanks align the columns below them.
    BuiltinText{169, "Name                         Line   BaudRate   Status     Location"},
    BuiltinText{170, "Browsing"},
    BuiltinText{171, "File Xfer"},
    BuiltinText{172, "Messages"},
    BuiltinText{173, "Door"},
    BuiltinText{174, "Sysop Chat"},
    BuiltinText{175, "Quest'naire"},
    BuiltinText{251, "Sunday"},
    BuiltinText{252, "Monday"},
    BuiltinText{253, "Tuesday"},
    BuiltinText{254, "Wednesday"},
    BuiltinText{255, "Thursday"},
    BuiltinText{256, "Friday"},
    BuiltinText{257, "Saturday"},
    BuiltinText{258, "Press (Enter) to continue:"},
    BuiltinText{384, "Jan"},
    BuiltinText{385, "Feb"},
    BuiltinText{386, "Mar"},
    BuiltinText{387, "Apr"},
    BuiltinText{388, "May"},
    BuiltinText{389, "Jun"},
    BuiltinText{390, "Jul"},
    BuiltinText{391, "Aug"},
    BuiltinText{392, "Sep"},
    BuiltinText{393, "Oct"},
    BuiltinText{394, "Nov"},
    BuiltinText{395, "Dec"},
    BuiltinText{477, "DD-MM-YY"},
    BuiltinText{478, "MM-DD-YY"},
    BuiltinText{479, "YY-MM-DD"},
    BuiltinText{480, "DD-Mmm-YY"},
    BuiltinText{489, "Nobody"},
};

// An entry out of order stops the build here instead of making some numbers unfindable at run
// time. Two entries with the same number would pass, as neither is less than the other; the lookup
// would then return the first.
static_assert(std::is_sorted(kBuiltinTexts.begin(), kBuiltinTexts.end(),
                             [](const BuiltinText& a, const BuiltinText& b) {
                               return a.number < b.number;
                             }),
              "the table is searched by number");

}  // namespace

Text BuiltinLangText(std::uint16_t number) {
  const auto it = std::lower_bound(
      kBuiltinTexts.begin(), kBuiltinTexts.end(), number,
      [](const BuiltinText& entry, std::uint16_t n) { return entry.number < n; });
  // The search gives the first entry not below the number, which need not be a match: 3 lands on
  // the entry for 37 and 500 on the end of the table. Both give an empty text. The end has to be
  // tested first, because there is no entry there to compare.
  if (it == kBuiltinTexts.end() || it->number != number) return {};
  return Text(it->text);
}
