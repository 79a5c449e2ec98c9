#include "doorkit/terminal/display_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "doorkit/door.h"
#include "doorkit/session/language.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/abort_keys.h"
#include "doorkit/terminal/door_input.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/text/text_helpers.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "platform/serial.h"
#include "platform/wait.h"

namespace {

constexpr std::size_t kReadBufferSize = 128;
constexpr int kLastColumn = 80;
// The prompt's text is held in 80 characters; a longer language text is cut.
constexpr std::size_t kMorePromptWidth = 80;

constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kFf = 0x0C;
constexpr std::uint8_t kCr = 0x0D;

// How often the wait for the output to be sent looks at the line.
constexpr int kOutputSentLookMs = 2;

bool NamesItsOwnPath(std::string_view name) {
  return name.find_first_of("\\/.") != std::string_view::npos;
}

bool OpenForDisplay(FileRec& file, const Text& name) {
  AssignFile(file, name);
  FileMode = kOpenRead | kShareDenyWrite;
  const int error = FileReset(file, 1);
  FileMode = kOpenReadWrite;
  return error == 0;
}

// The more prompt's language text, split into its answers and what is shown.
struct MorePrompt {
  Text text;
  std::uint8_t Answer(std::size_t i) const { return i < text.size() ? text[i] : 0; }
  Text Shown() const { return text.Sub(4); }
  int EraseCount() const { return text.size() > 4 ? static_cast<int>(text.size()) - 4 : 0; }
};

enum class Answer { kContinue, kStop, kNonStop };

// Writes the prompt, waits for one of its answers (CR continues), and erases it again.
Answer AskMore(const MorePrompt& prompt) {
  DoorWrite(prompt.Shown());
  Answer answer = Answer::kContinue;
  for (;;) {
    const std::uint8_t key = UpCase437(DoorReadKey());
    if (key == 0) {
      DoorReadKey();  // the scan code of an extended key
      continue;
    }
    if (key == kCr || key == prompt.Answer(0)) break;
    if (key == prompt.Answer(1)) {
      answer = Answer::kStop;
      break;
    }
    if (key == prompt.Answer(2)) {
      answer = Answer::kNonStop;
      break;
    }
  }
  std::string erase;
  for (int i = 0; i < prompt.EraseCount(); ++i) erase += "\b \b";
  DoorWrite(erase);
  return answer;
}

// The walk's place on the caller's screen, counted as the bytes go out.
struct PagePlace {
  int row = 1;
  int column = 1;

  void Count(std::uint8_t b) {
    if (column == kLastColumn) {
      // The byte after the last column starts the next line, whatever it is.
      ++row;
      column = 0;
      return;
    }
    switch (b) {
      case kBel: break;
      case kBs: if (column > 1) --column; break;
      case kLf: ++row; break;
      case kFf: row = 0; column = 0; break;
      case kCr: column = 1; break;
      default: ++column; break;
    }
  }
};

// Waits while the driver still holds output for a caller who is there, so that the result
// refers to what the caller has seen; abort keys, when given, may cut the wait short. A
// line that keeps carrier but never sends must not hold the door for ever.
void WaitForOutputSent(bool abort_keys_given) {
  const std::int64_t give_up_at = SteadyMs() + kOutputSentLimitMs;
  for (;;) {
    const std::uint16_t status = FossilStatus();
    if (!(status & kStatusCarrier) || (status & kStatusOutputEmpty)) return;
    if (abort_keys_given && AbortPending()) return;
    if (SteadyMs() >= give_up_at) return;
    // The line drains on its own: it is looked at again every few milliseconds, not only
    // at the next tick.
    WaitForInput(std::min(MsToNextTick(), kOutputSentLookMs));
  }
}

}  // namespace

std::vector<Text> DisplayFileTries(std::string_view name) {
  if (NamesItsOwnPath(name)) return {Text(name)};
  const bool avatar = Session().AvatarOn;
  const bool ansi = Session().AnsiOn;
  std::vector<Text> tries;
  auto add = [&tries, name](const Text& dir, std::string_view ext) {
    Text path = dir;
    path += name;
    path += ext;
    tries.push_back(path);
  };
  // In the language's directory each try after a failed one falls back a step: an AVATAR
  // caller gets the ANSI screen there before the plain one.
  const Text language_dir = WithBackslash(Session().LanguageRecord.DisplayDir());
  if (avatar) add(language_dir, ".AVT");
  if (ansi || avatar) add(language_dir, ".ANS");
  add(language_dir, ".ASC");
  const Text later_dirs[] = {WithBackslash(Session().ProgramDir), Text(),
                             WithBackslash(Session().BbsConfigRecord.TextFilesDir())};
  for (const Text& dir : later_dirs) {
    if (avatar) add(dir, ".AVT");
    if (ansi) add(dir, ".ANS");
    add(dir, ".ASC");
  }
  tries.push_back(Text(name));
  return tries;
}

int DoorDisplayFile(std::string_view name, std::string_view abort_keys, bool page_pauses) {
  FileRec file;
  bool opened = false;
  for (const Text& path : DisplayFileTries(name))
    if ((opened = OpenForDisplay(file, path))) break;
  if (!opened) return kDisplayNotFound;

  const MorePrompt prompt{DoorLangText(kMorePromptText).Sub(0, kMorePromptWidth)};
  const bool abort_keys_given = !abort_keys.empty();
  SetAbortKeys(abort_keys);

  // A page of 0 or 1 lines would leave the walk no room to move: such a caller gets the
  // file without pauses.
  const int screen_length = Session().ExitInfoRecord.ScreenLength();
  bool paged = page_pauses && screen_length > 1;

  std::int64_t size = 0;
  IoCheck(FileSizeRecords(file, size));
  std::int64_t read_so_far = 0;
  std::array<char, kReadBufferSize> buffer{};
  std::size_t start = 0, end = 0;
  PagePlace place;
  for (;;) {
    if (read_so_far >= size && start == end) break;
    if (abort_keys_given && AbortPending()) break;
    if (start == end) {
      std::size_t got = 0;
      IoCheck(FileBlockRead(file, buffer.data(), buffer.size(), &got));
      read_so_far += static_cast<std::int64_t>(got);
      if (got == 0) size = read_so_far;  // the file got shorter while it was shown
      start = 0;
      end = got;
    }
    if (!paged) {
      DoorWrite(std::string_view(buffer.data() + start, end - start));
      start = end;
      continue;
    }
    std::size_t walked = start;
    while (walked < end && place.row < screen_length)
      place.Count(static_cast<std::uint8_t>(buffer[walked++]));
    DoorWrite(std::string_view(buffer.data() + start, walked - start));
    start = walked;
    if (place.row != screen_length) continue;
    const Answer answer = AskMore(prompt);
    if (answer == Answer::kStop) {
      IoCheck(FileClose(file));
      AbortKeys.clear();
      return kDisplayStopped;
    }
    if (answer == Answer::kNonStop) paged = false;
    place.row = 1;
  }
  IoCheck(FileClose(file));

  int result = kDisplayShown;
  if (abort_keys_given && AbortPending()) result = WaitAbortKey();
  WaitForOutputSent(abort_keys_given);
  // The abort key stays the result; a key typed after it goes with the rest.
  if (result == kDisplayShown && AbortPending()) result = WaitAbortKey();
  SetAbortKeys("");
  FlushKeys();
  return result;
}
