/*
 * Chooses the caller's language and serves its numbered texts, with built-in ones behind them.
 * SelectLanguage loads a record through OpenLanguage and leaves its .RAL file open in the session;
 * DoorLangText then reads from that file at each call. LangTextCount ties the two together: while
 * it is 0, no lookup touches the file.
 */
#include "doorkit/session/language.h"

#include <array>
#include <string>

#include "doorkit/session/language_builtin.h"
#include "doorkit/session/language_file.h"
#include "doorkit/session/log_file.h"
#include "doorkit/session/session.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "platform/wait.h"

namespace {

constexpr std::uint8_t kReadDenyWrite = kOpenRead | kShareDenyWrite;  // 20h
constexpr std::uint8_t kDefaultMode = kOpenReadWrite | kShareCompat;  // 2
constexpr unsigned kPauseMs = 1000;
constexpr std::string_view kNoRalWarning =
    "WARNING: Unable to open any .RAL file. Some text may be suppressed!";

int OpenForReading(FileRec& f, std::string_view path, std::uint16_t rec_size) {
  AssignFile(f, path);
  FileMode = kReadDenyWrite;
  // FileMode is shared by later opens, so it is put back before the result is looked at, on
  // failure too.
  const int error = FileReset(f, rec_size);
  FileMode = kDefaultMode;
  return error;
}

bool CanOpen(std::string_view path) {
  FileRec f;
  if (OpenForReading(f, path, 1) != 0) return false;
  FileClose(f);
  return true;
}

// Opens the chosen language's .RAL file as LangFile and reads its number of texts. A file
// too short to hold that number has no texts and is closed again.
void OpenLangFile() {
  DoorSession& s = Session();
  const Text path = s.LanguageRecord.RalPath();
  if (path.empty()) return;
  IoCheck(OpenForReading(s.LangFile, path.view(), 1));
  std::array<std::uint8_t, 2> count{};
  std::size_t got = 0;
  if (const int error = FileBlockRead(s.LangFile, count.data(), count.size(), &got); error != 0) {
    CloseLanguage();
    RunError(error);
  }
  // Low byte first: the bytes 2Ch 01h give 44 + 256 = 300 texts.
  s.LangTextCount = got == count.size() ? static_cast<std::uint16_t>(count[0] | count[1] << 8) : 0;
  if (s.LangTextCount == 0) CloseLanguage();
}

// Text n (1 to LangTextCount) of the open .RAL file; false when a file operation failed.
bool ReadLangText(std::uint16_t n, Text& text) {
  DoorSession& s = Session();
  FileRec& f = s.LangFile;
  const bool last = n == s.LangTextCount;
  std::array<std::uint8_t, 4> entries{};
  // With records of one byte, seeks count bytes: text 3 has its entry at byte 6 and text 4 at byte
  // 8, so one read of 4 bytes gets both. The last text has no entry after it, hence 2.
  if (FileSeek(f, 2 * std::int64_t{n}) != 0 || FileBlockRead(f, entries.data(), last ? 2 : 4) != 0)
    return false;
  const std::uint16_t start = RalPosition(static_cast<std::uint16_t>(entries[0] | entries[1] << 8));
  std::uint8_t length = 0;
  if (last) {
    std::int64_t size = 0;
    if (FileSizeRecords(f, size) != 0) return false;
    length = RalLengthToEnd(start, static_cast<std::uint64_t>(size));
  } else {
    length = RalLengthBefore(start, RalPosition(static_cast<std::uint16_t>(entries[2] | entries[3] << 8)));
  }
  // An empty text is no failure: text stays empty and DoorLangText turns to the built-in one.
  if (length == 0) return true;
  // A length is one byte, so 255 bytes hold the longest text.
  std::array<char, 255> bytes{};
  if (FileSeek(f, start) != 0 || FileBlockRead(f, bytes.data(), length) != 0) return false;
  text = RalTrimmed(std::string_view(bytes.data(), length));
  return true;
}

}  // namespace

bool OpenLanguage(std::uint8_t n) {
  DoorSession& s = Session();
  FileRec f;
  if (OpenForReading(f, "Language.Ra", LanguageRecordImage::kSize) != 0 &&
      OpenForReading(f, s.BbsDir.str() + "Language.Ra", LanguageRecordImage::kSize) != 0)
    return false;
  std::int64_t records = 0;
  FileSizeRecords(f, records);
  // Records count from 1 but seeks from 0, so record 3 is sought as 2, and 0 must be refused
  // before the subtraction.
  if (n == 0 || n > records) {
    FileClose(f);
    return false;
  }
  if (int error = FileSeek(f, n - 1); error != 0 ||
                                      (error = FileBlockRead(f, s.LanguageRecord.data(), 1)) != 0) {
    FileClose(f);
    RunError(error);
  }
  IoCheck(FileClose(f));
  // LanguageRecord already holds record n here, even when the result is false; SelectLanguage
  // overwrites it on its next step down.
  return CanOpen(s.LanguageRecord.RalPath().view());
}

void SelectLanguage() {
  DoorSession& s = Session();
  ExitInfoImage& rec = s.ExitInfoRecord;
  // Sets the text count to 0 first, so a return below without an open file leaves the built-in
  // texts in use.
  CloseLanguage();
  if (!s.BbsIsRa) {
    // No RemoteAccess, no chain of its languages: ENGLISH.RAL when the sysop put one here,
    // else the built-in texts, which are complete; nothing to wait for or warn about.
    s.LanguageRecord.SetName("Default");
    s.LanguageRecord.SetRalPath(kDefaultRalFile);
    // The file may well be absent here, so it is tried first: OpenLangFile hands a failed open to
    // IoCheck.
    if (CanOpen(kDefaultRalFile)) OpenLangFile();
    return;
  }
  if (rec.LanguageNo() == 0) rec.SetLanguageNo(1);
  if (!OpenLanguage(rec.LanguageNo())) {
    TextWriteLn(StdOutput, "Unable to use requested .RAL file. Trying language 1.");
    Delay(kPauseMs);
    // When language 1 steps in, LanguageNo keeps the caller's own number; only the step to
    // ENGLISH.RAL sets it to 0.
    if (!OpenLanguage(1)) {
      TextWriteLn(StdOutput, std::string("Unable to use language 1. Trying ") + kDefaultRalFile);
      rec.SetLanguageNo(0);
      s.LanguageRecord.SetName("Default");
      s.LanguageRecord.SetRalPath(kDefaultRalFile);
      if (!CanOpen(kDefaultRalFile)) {
        TextWriteLn(StdOutput, kNoRalWarning);
        Delay(kPauseMs);
        DoorLog(kNoRalWarning);
        return;
      }
    }
  }
  OpenLangFile();
}

void CloseLanguage() {
  DoorSession& s = Session();
  // The mode test lets this be called with no file open, as SelectLanguage does.
  if (s.LangFile.mode != kFmClosed) FileClose(s.LangFile);
  s.LangTextCount = 0;
}

Text DoorLangText(std::uint16_t n) {
  const DoorSession& s = Session();
  Text text;
  // Stays true for a number outside the file's range, which then gets its built-in text; only a
  // failed read gives an empty result.
  bool read = true;
  if (n >= 1 && n <= s.LangTextCount) read = ReadLangText(n, text);
  if (text.empty()) text = BuiltinLangText(n);
  return read ? text : Text{};
}

Text WeekdayText(std::uint8_t weekday) {
  // Weekday 3, Wednesday, asks for text 251 + 3 = 254.
  return DoorLangText(static_cast<std::uint16_t>(kFirstWeekdayText + weekday));
}
