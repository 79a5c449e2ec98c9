/*
 * Builds the two text lines of a status page from the session's records and draws nothing itself.
 * StatusPageLines picks the page, and most pages string their pieces together through Line, which
 * works in 1-based columns and holds the text to the screen's width. MinutesField and ClockField
 * also serve the refresh in status_line.cpp, which overwrites just those fields on a page already
 * drawn. Moving either field within its page therefore means changing the column used there too.
 */
#include "doorkit/console/status_pages.h"

#include <string_view>

#include "doorkit/console/paging_status.h"
#include "doorkit/session/date_format.h"
#include "doorkit/session/session.h"
#include "doorkit/text/text_helpers.h"

namespace {

constexpr std::size_t kLineWidth = 80;
constexpr std::uint8_t kDateWithMonthName = 4;

// A status line under construction: never more than 80 characters.
class Line {
 public:
  Line() = default;
  explicit Line(std::string_view text) { Add(text); }

  Line& Add(std::string_view text) {
    // What does not fit is dropped without notice: at 75 characters a piece of 10 adds its first
    // 5. The min keeps the unsigned subtraction from wrapping below zero.
    text_ += text.substr(0, kLineWidth - std::min(kLineWidth, text_.size()));
    return *this;
  }
  Line& Add(std::int32_t number) { return Add(IntToText(number)); }
  // Blanks up to n characters; a longer line stays as it is.
  Line& PadTo(std::size_t n) {
    text_ = PadRightBlank(text_, static_cast<int>(n));
    return *this;
  }
  Line& CutTo(std::size_t n) {
    text_.resize(n);
    return *this;
  }
  // A piece that starts at 1-based column n, after the line padded to n - 1.
  Line& At(std::size_t column, std::string_view piece) { return PadTo(column - 1).Add(piece); }
  // A tag that always stands at its column: what is before it is cut to make room.
  Line& Tag(std::size_t column, std::string_view tag) {
    return CutTo(column - 1).At(column, tag);
  }
  std::size_t size() const { return text_.size(); }
  const Text& text() const { return text_; }

 private:
  Text text_;
};

const ExitInfoImage& Record() { return Session().ExitInfoRecord; }

Text Date(const Text& date) { return FormatDate(date, kDateWithMonthName); }

StatusLines Page1() {
  const ExitInfoImage& r = Record();
  Line first;
  first.Add(r.UserName()).Add(" from ").Add(r.UserLocation()).Add(" at ").Add(r.BaudRate()).Add(" bps");
  // Cutting to 50 leaves column 51 blank before the tag, which fills columns 52 to 57 and so just
  // survives the cut to 57 that follows.
  if (r.IemsiSession()) first.CutTo(50).At(52, "[EMSI]");
  // A blank always stands between the text and "[PAGE ".
  first.CutTo(57).At(59, std::string("[PAGE ") + (PagingIsOn() ? "ON" : "OFF") + "]");
  first.Tag(70, "[Line:" + PadLeftBlank(IntToText(Session().LineNumber), 2).str() + "]");

  Line second("Security: ");
  // Padding the level to five places makes the minutes start at the same column for any level up
  // to 99999; the refresh of page 1 writes them at a fixed column.
  second.Add(PadRightBlank(IntToText(r.Security()), 5)).Add(" Time: ").Add(r.TimeLeft()).Add(" mins ");
  if (r.SysopNext()) second.At(39, "[SN]");
  if (Session().AnsiOn) second.At(44, "[ANSI]");
  if (Session().AvatarOn) second.At(51, "[AVT]");
  second.At(70, "[F9]=Help");
  return {first.text(), second.text()};
}

StatusLines Page2() {
  const ExitInfoImage& r = Record();
  Line first("Voice#: ");
  first.Add(r.VoicePhone()).PadTo(22).CutTo(29);
  first.Add("Last Call    : ").Add(r.LastCallTime()).Add(" on ").Add(Date(r.LastCallDate()));
  first.Add("  First Call : ").Add(Date(r.FirstCallDate()));

  Line second("Data #: ");
  second.Add(r.DataPhone()).PadTo(22).CutTo(29);
  second.Add("Times Called : ").Add(r.TimesCalled());
  second.At(48, "Age : ").Add(AgeFromDate(r.BirthDate()));
  second.At(59, "Birthdate : ").Add(Date(r.BirthDate()));
  return {first.text(), second.text()};
}

StatusLines Page3() {
  const ExitInfoImage& r = Record();
  Line first("UpLoads: ");
  first.Add(r.UploadKb()).Add("k, ").Add(r.UploadCount()).Add(" files");
  // Short upload figures are padded so that the downloads line up: "UpLoads: 120k, 8 files" has 22
  // characters and gets ten blanks. Longer figures push the downloads to the right.
  first.At(33, "Downloads: ").Add(r.DownloadKb()).Add("k, ").Add(r.DownloadCount()).Add(" files");

  Line second("Flags: (A):");
  second.Add(FlagText(r.UserFlags(0))).Add("  (B):").Add(FlagText(r.UserFlags(1)));
  second.Add("  (C):").Add(FlagText(r.UserFlags(2))).Add("  (D):").Add(FlagText(r.UserFlags(3)));
  return {first.text(), second.text()};
}

StatusLines Page4() {
  const ExitInfoImage& r = Record();
  Line first("Last Caller: ");
  first.Add(r.LastCallerName()).Add("    Total System Calls : ").Add(r.TotalCalls());
  first.At(68, ClockField());

  Line second("Next Event: ");
  if (r.EventStatus() == 1)
    second.Add(r.EventTime()).Add(", ").Add("errlvl: ").Add(r.EventErrorlevel());
  else
    second.Add("none, errlvl: 0");
  // Trimmed first, so that a comment of blanks alone does not leave an empty "Com:" label.
  const Text comment = Trim(r.UserComment());
  if (!comment.empty()) second.Add(", Com: ").Add(comment);
  return {first.text(), second.text()};
}

StatusLines Page5() {
  const ExitInfoImage& r = Record();
  Line first("Msgs posted    : ");
  first.Add(r.MsgsPosted()).At(30, "Highread : ").Add(r.HighRead());
  const Text language = Session().LanguageRecord.Name();
  const std::size_t language_end = 65;
  // Right-aligned to end at column 65: a name of 7 letters is padded to 58 and fills columns 59 to
  // 65. The test keeps the unsigned difference from wrapping for an overlong name.
  first.PadTo(language_end > language.size() ? language_end - language.size() : 0).Add(language);
  first.At(68, "Group : ").Add(r.UserGroup());

  Line second("Netmail credit : ");
  second.Add(r.NetmailCredit()).At(30, "Handle   : ").Add(r.UserHandle());
  return {first.text(), second.text()};
}

Text Centred(std::string_view text) {
  // Half the length is rounded down, so texts of 30 and 31 characters both get 25 blanks.
  return RepeatText(' ', 40 - static_cast<int>(text.size() / 2)) + text;
}

StatusLines Page7() {
  const ExitInfoImage& r = Record();
  if (!r.IemsiSession()) return {"No IEMSI session established.", {}};
  // The last word of the software's name is its serial number.
  const Text software = r.RemoteSoftware();
  // "Term 1.0 AB123" splits into "Term 1.0 " for the first line and "AB123" for the second; a name
  // without a blank goes whole to the first line and leaves the serial number empty.
  const std::size_t last_blank = software.view().rfind(' ');
  const bool has_serial = last_blank != std::string_view::npos;
  Line first("Remote is using ");
  first.Add(has_serial ? software.Sub(0, last_blank + 1) : software);
  Line second("Serial number ");
  if (has_serial) second.Add(software.Sub(last_blank + 1));
  const Text requests = r.RemoteRequests();
  const std::size_t requests_end = 79;
  second.PadTo(requests_end > requests.size() ? requests_end - requests.size() : 0).Add(requests);
  return {first.text(), second.text()};
}

}  // namespace

StatusLines StatusPageLines(int page) {
  switch (page) {
    case 1: return Page1();
    case 2: return Page2();
    case 3: return Page3();
    case 4: return Page4();
    case 5: return Page5();
    case 6: return {Centred(kStatusKitName), Centred(kStatusKitHelp)};
    case 7: return Page7();
    case 8: return {"   ", "   "};
    case 9:
      // \x18 and \x19 are the up and down arrows of code page 437. The hyphen after \x19 also ends
      // the escape: without it, the letters of "Dec" would be read as further hex digits.
      return {"ALT: [C]hat [G]arbage [H]angup [L]ockOut [N]extOn [Q]uit to BBS",
              "     [S]ecurity [O]verride Paging  \x18-Inc Time \x19-Dec Time  [F1]-[F7]=Extra Stats"};
    // Page 10, no status area, comes here too: DrawLines pads the two empty lines to the full
    // width and so blanks the area.
    default: return {};
  }
}

Text MinutesField(int time_left) {
  // The padding wipes what a longer number left on the screen: after "1000 mins", a bare "0 mins "
  // would leave the old "ns" standing.
  return PadRightBlank(IntToText(time_left) + " mins ", 10);
}

Text ClockField() { return Text("[Time:") + NowText(false, false).view() + "]"; }
