#include "doorkit/terminal/output_path.h"

#include <string>

#include "doorkit/terminal/abort_keys.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/centring.h"
#include "doorkit/terminal/code_expansion.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/open_codes.h"
#include "platform/control_scan.h"

namespace {

// Both screens get the text, the caller's first.
void Show(std::string_view text) {
  SendRemote(text);
  LocalAnsiWriteText(text);
}

// The bytes that end a run: those that begin an AVATAR command or a code, all of them control
// characters but the backtick. One scan, so that each byte is looked at once.
constexpr ControlStops kEndsPlainRun =
    MakeControlStops([](std::uint8_t b) { return AvatarStartsCommand(b) || StartsCode(b); });

// How many bytes from the start of text neither the AVATAR filter nor the codes would
// touch. They are shown as one run: that changes nothing of what either screen gets, as
// the run is shown whole before any other byte is looked at. With abort keys every byte
// has its own key check, so there are no runs.
bool RunsAllowed() { return AbortKeys.empty() && OpenCodes == 0; }

std::size_t PlainRun(std::string_view text) { return RunsAllowed() ? FirstStop(text, kEndsPlainRun) : 0; }

}  // namespace

namespace {

[[gnu::noinline]] void OutputPieceInRuns(std::string_view piece) {
  // After an abort nothing of the output may show, the centring move included.
  if (StartsWithCentreCode(piece) && !AbortRecorded()) CentreLine(piece);
  std::string expanded;
  while (!piece.empty()) {
    if (const std::size_t run = PlainRun(piece); run != 0) {
      Show(piece.substr(0, run));
      piece.remove_prefix(run);
      continue;
    }
    const auto c = static_cast<std::uint8_t>(piece[0]);
    piece.remove_prefix(1);
    if (SuppressOutputByte()) continue;
    expanded.clear();
    for (char s : FilterAvatar(c)) expanded += ExpandCode(static_cast<std::uint8_t>(s));
    Show(expanded);
  }
}

}  // namespace

[[gnu::hot]] void OutputPiece(std::string_view piece) {
  // A single plain byte, as a door writing a character at a time sends it, shown at once: no
  // centre code fits in it, and the runs would show it as a run of one.
  if (piece.size() == 1 && !kEndsPlainRun.stops[static_cast<std::uint8_t>(piece[0])] && RunsAllowed()) {
    Show(piece);
    return;
  }
  OutputPieceInRuns(piece);
}
