#include "doorkit/terminal/caller_screen.h"

#include <string>
#include <utility>
#include <vector>

#include "doorkit/session/session.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/remote_terminal.h"
#include "platform/control_scan.h"

CallerScreenFlags g_caller_screen_flags;

namespace {

// Sent bytes are drawn once this many wait, so that the output path only appends.
constexpr std::size_t kBatch = 4096;
constexpr std::uint8_t kNoStatusPage = 10;
constexpr ControlStops kStartsAvatarCommand = MakeControlStops(AvatarStartsCommand);

struct CallerScreenState {
  std::vector<char> waiting;  // sent and not drawn yet (its room kept from batch to batch)
  LocalScreenState screen;
  LocalAnsiState ansi;
  AvatarFilterState avatar;
  std::uint8_t text_attr = 7, remote_attr = 7;
  bool insert_mode = false;
};

CallerScreenState g_caller;

// Exchanges the local screen and the state the interpreter draws with for the caller's.
void Exchange() {
  std::swap(LocalScreen(), g_caller.screen);
  SwapLocalAnsiState(g_caller.ansi);
  SwapAvatarFilterState(g_caller.avatar);
  std::swap(TextAttr, g_caller.text_attr);
  std::swap(Session().RemoteAttr, g_caller.remote_attr);
  std::swap(AvatarInsertMode, g_caller.insert_mode);
}

void DrawWaiting() {
  if (g_caller.waiting.empty() || g_caller_screen_flags.drawing) return;
  g_caller_screen_flags.drawing = true;
  // The AVATAR commands' areas reach the last line there: the caller's screen has no area.
  ExitInfoImage& record = Session().ExitInfoRecord;
  const std::uint8_t page = record.StatusPage();
  Exchange();
  record.SetStatusPage(kNoStatusPage);
  std::string_view rest(g_caller.waiting.data(), g_caller.waiting.size());
  while (!rest.empty()) {
    // As the output path does: text that begins no AVATAR command goes to the interpreter
    // as one run.
    if (const std::size_t run = AvatarCommandOpen() ? 0 : FirstStop(rest, kStartsAvatarCommand); run != 0) {
      LocalAnsiWriteText(rest.substr(0, run));
      rest.remove_prefix(run);
      continue;
    }
    LocalAnsiWriteText(FilterAvatar(static_cast<std::uint8_t>(rest.front())));
    rest.remove_prefix(1);
  }
  Exchange();
  record.SetStatusPage(page);
  g_caller.waiting.clear();
  g_caller_screen_flags.drawing = false;
}

}  // namespace

void CallerScreenStart() {
  g_caller = CallerScreenState{};
  g_caller_screen_flags = CallerScreenFlags{.kept = true};
  g_caller.screen = LocalScreenView();
  g_caller.screen.window_top = 0;
  g_caller.screen.window_left = 0;
  g_caller.screen.window_bottom = kScreenRows - 1;
  g_caller.screen.window_right = kScreenColumns - 1;
  for (int row = 23; row < kScreenRows; ++row)
    for (int col = 0; col < kScreenColumns; ++col) {
      g_caller.screen.video[static_cast<std::size_t>(row * kScreenColumns + col) * 2] = ' ';
      g_caller.screen.video[static_cast<std::size_t>(row * kScreenColumns + col) * 2 + 1] = 7;
    }
  g_caller.text_attr = TextAttr;
  g_caller.remote_attr = Session().RemoteAttr;
  g_caller.insert_mode = AvatarInsertMode;
}

void CallerScreenStop() { ResetCallerScreen(); }

void CallerScreenSent(std::string_view bytes) {
  // A character sent alone, the common case, is one store into the room the batch keeps.
  if (bytes.size() == 1)
    g_caller.waiting.push_back(bytes[0]);
  else
    g_caller.waiting.insert(g_caller.waiting.end(), bytes.begin(), bytes.end());
  if (g_caller.waiting.size() >= kBatch) DrawWaiting();
}

const LocalScreenState& CallerScreen() {
  DrawWaiting();
  return g_caller.screen;
}

void ResetCallerScreen() {
  g_caller = CallerScreenState{};
  g_caller_screen_flags = CallerScreenFlags{};
}
