#include "doorkit/console/chat_capture.h"

#include "doorkit/console/chat_keys.h"
#include "doorkit/console/sysop_prompt.h"
#include "doorkit/door.h"
#include "doorkit/session/date_format.h"
#include "doorkit/session/session.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace {

using namespace chat_keys;

constexpr std::size_t kLongestName = 200;
constexpr std::uint8_t kDateFormatDayMonthName = 4;

bool g_open = false;
TextRec g_file;

void ToSysop(std::string_view text) { TextWrite(Session().SavedOutput, text); }
void ToSysopLn(std::string_view text = {}) { TextWriteLn(Session().SavedOutput, text); }

void StartOnFreshLine() {
  if (LocalWhereX() != 1) ToSysopLn();
}

// The name typed on the sysop's keyboard, echoed to the sysop alone; the caller's keys stay
// queued, and the session is watched while the sysop types.
Text ReadSysopLine() {
  std::string line;
  for (;;) {
    const std::uint8_t key = ReadSysopKey();
    if (key == kCr) break;
    if (key == kBs) {
      if (!line.empty()) {
        line.pop_back();
        ToSysop("\b \b");
      }
    } else if (key >= 0x20 && line.size() < kLongestName) {
      line.push_back(static_cast<char>(key));
      ToSysop(std::string(1, static_cast<char>(key)));
    }
  }
  ToSysopLn();
  return Text(line);
}

// Every line goes to disk at once: a chat that ends with the carrier keeps what was said.
void WriteLogLine(std::string_view line) {
  TextWriteLn(g_file, line);
  TextFlush(g_file);
}

void WriteHeader() {
  WriteLogLine("");
  WriteLogLine("\xFE Logfile opened at " + NowText(true, false).str() + " on " +
               FormatDate(TodayText(), kDateFormatDayMonthName).str());
  WriteLogLine("\xFE Chatting with user: " + Session().ExitInfoRecord.UserName().str());
  WriteLogLine(std::string(79, '\xC4'));
}

void OpenCapture() {
  StartOnFreshLine();
  ToSysop("\xFE Logfilename: ");
  const Text name = Trim(ReadSysopLine());
  if (name.empty()) {
    ToSysopLn("\xFE CANCELED");
    return;
  }
  AssignText(g_file, name.view());
  if (TextAppend(g_file) == 0) {
    ToSysopLn("\xFE Appending to existing logfile.");
  } else if (TextRewrite(g_file) == 0) {
    ToSysopLn("\xFE Logfile created.");
  } else {
    ToSysopLn("\xFE Error creating file.");
    return;
  }
  g_open = true;
  WriteHeader();
}

}  // namespace

void ToggleChatCapture(std::string_view current_line) {
  if (g_open)
    CloseChatCapture(current_line);
  else
    OpenCapture();
}

void CaptureLine(std::string_view line) {
  if (g_open) WriteLogLine(line);
}

void CloseChatCapture(std::string_view current_line) {
  if (!g_open) return;
  StartOnFreshLine();
  ToSysopLn("\xFE Logfile closed.");
  g_open = false;  // first: a failing write ends the program and must not be tried again
  TextWriteLn(g_file, current_line);
  IoCheck(TextClose(g_file));
}

bool ChatCaptureOpen() { return g_open; }

void ResetChatCapture() {
  if (g_file.mode != kFmClosed) TextClose(g_file);
  g_file = TextRec{};
  g_open = false;
}
