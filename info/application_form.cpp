#include "info/application_form.h"

#include "info/application_record.h"
#include "info/content_texts.h"
#include "info/screen_effects.h"
#include "info/screen_image.h"
#include "platform/wait.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace {

constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kEscape = 0x1B;
constexpr unsigned kFadeStepMs = 50;
constexpr int kMessageColumn = 3;
constexpr std::size_t kMessageWidth = 75;
constexpr int kQuestionRow = 21;
constexpr int kSecondMessageRow = 22;

const std::array<FormQuestion, kFormQuestions> kQuestions = {{
    {"Just write here your full name...", 7, 18, 27},
    {"Your Handle...", 8, 15, 30},
    {"Your current Age / Date Of Birthday", 9, 16, 29},
    {"Your voice phone numbah", 10, 21, 24},
    {"Your Data Phone Numbah", 11, 20, 25},
    {"Your Internet e-mail...", 12, 15, 37},
    {"If you are in any other group, write them here...", 13, 30, 22},
    {"If you are a sysop, give me the name, numbah and working hours of it...", 14, 35, 37},
    {"What will you do for the group? (ex: Coder, artist, courier)", 15, 25, 27},
    {"How many years have you been doing this?", 16, 25, 5},
    {"Do you use Blue Beep or related programs?", 17, 22, 17},
    {"Write anything you want here...", 18, 16, 58},
}};

void PutGlyph(int x, int y, std::uint8_t ch, int colour) {
  PutCell(x - 1, y - 1, ch, static_cast<std::uint8_t>(colour));
}

// The usual punctuation of handles, the wildcards and redirection signs, and the control
// bytes (the NUL and scan code of an arrow key typed into the handle, Esc) have no place in
// a DOS name.
bool AllowedInDosName(std::uint8_t b) {
  return b >= 0x20 && b != 0x7F && std::string_view(",[]/\\:;. *?\"<>|").find(static_cast<char>(b)) == std::string_view::npos;
}

// After a failed create: Enter tries again (true), Esc gives up (false). The scan code of an
// extended key is read with its NUL, so that it cannot pass for either.
bool AskTryAgain() {
  for (;;) {
    const std::uint8_t key = LocalReadKey();
    if (key == kEnter) return true;
    if (key == kEscape) return false;
    if (key == 0) LocalReadKey();
  }
}

// Creates the file and writes the record; false when any step failed. A file that could be
// created but not written whole is removed, so that no broken application is left to send.
// The name is the applicant's: in a directory others share, a link of that name planted
// there would have the record written over its target, so a link (or a FIFO, a device) in
// the file's place is refused instead of followed.
bool WriteApplicationFile(std::string_view file_name, const ApplicationRecord& record) {
  int handle = -1;
  if (DosCreateInSharedDir(file_name, handle) != kDosOk) return false;
  std::size_t written = 0;
  const bool whole = DosWrite(handle, record.bytes.data(), kApplicationRecordSize, written) == kDosOk &&
                     written == kApplicationRecordSize;
  const bool closed = DosClose(handle) == kDosOk;
  if (whole && closed) return true;
  DosDelete(file_name);
  return false;
}

}  // namespace

const std::array<FormQuestion, kFormQuestions>& FormQuestions() { return kQuestions; }

BoundedText<8> ApplicationFileName(std::string_view handle) {
  BoundedText<8> name(handle);
  for (std::size_t i = 0; i < name.size(); ++i)
    if (!AllowedInDosName(name[i])) name[i] = '!';
  return name;
}

BoundedText<80> EditField(int width, int column, int row) {
  SetCursorShape(CursorShape::Normal);
  BoundedText<80> answer;
  int x = column;
  LocalGotoXY(x, row);
  for (std::uint8_t key = LocalReadKey(); key != kEnter; key = LocalReadKey()) {
    if (key == kBackspace) {
      if (x > column) --x;
      PutGlyph(x, row, ' ', 0x07);
      LocalGotoXY(x, row);
      answer.pop_back();
      continue;
    }
    if (static_cast<int>(answer.size()) >= width) continue;
    // Drawn straight into the cell, so that every byte shows as its glyph.
    PutGlyph(x, row, key, 0x08);
    Delay(kFadeStepMs);
    PutGlyph(x, row, key, 0x07);
    Delay(kFadeStepMs);
    PutGlyph(x, row, key, 0x0F);
    ++x;
    LocalGotoXY(x, row);
    answer.push_back(key);
  }
  SetCursorShape(CursorShape::Hidden);
  return answer;
}

void ShowMessageLine(std::string_view text, int row) {
  LocalTextBackground(0);
  LocalGotoXY(kMessageColumn, row);
  LocalWrite(std::string(kMessageWidth, ' '));
  // Centred; when the spaces do not share evenly, the extra one goes at the end.
  std::string centred(text.substr(0, kMessageWidth));
  while (centred.size() < kMessageWidth) {
    centred += ' ';
    if (centred.size() < kMessageWidth) centred.insert(centred.begin(), ' ');
  }
  for (int colour : {8, 7, 15}) {
    LocalTextColor(colour);
    LocalGotoXY(kMessageColumn, row);
    LocalWrite(centred);
    Delay(kFadeStepMs);
  }
}

void ShowApplicationForm() {
  ShowScreenImage(kFormPicture);
  ApplicationRecord record;
  BoundedText<80> handle;
  for (int n = 1; n <= kFormQuestions; ++n) {
    const FormQuestion& q = kQuestions[static_cast<std::size_t>(n - 1)];
    ShowMessageLine(q.text, kQuestionRow);
    BoundedText<80> answer;
    do answer = EditField(q.width, q.column, q.row);
    while (answer.empty());
    SetAnswer(record, n, answer);
    if (n == 2) handle = answer;
  }
  const std::string file_name = ApplicationFileName(handle).str() + ".app";
  for (;;) {
    ShowMessageLine("Creating " + file_name, kQuestionRow);
    Delay(1000);
    if (WriteApplicationFile(file_name, record)) break;
    // A directory of that name, a write-protected directory, a full disk: the answers are
    // kept while the applicant puts it right, or given up by choice.
    ShowMessageLine("Could not create " + file_name + "! [ENTER] try again  [ESC] menu", kQuestionRow);
    if (!AskTryAgain()) {
      CloseScreen();
      return;
    }
  }
  ShowMessageLine("Created!", kQuestionRow);
  Delay(100);
  ShowMessageLine("Send " + file_name + " to one of our HQs or attach it in an e-mail to", kQuestionRow);
  ShowMessageLine(std::string(kContactAddress[0]) + "... Slam anything...", kSecondMessageRow);
  LocalReadKey();
  CloseScreen();
}
