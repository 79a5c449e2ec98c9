#include "doorkit/terminal/ra_control_codes.h"

#include "doorkit/door.h"
#include "doorkit/session/language.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/door_input.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/text/text_helpers.h"
#include "doorkit/terminal/open_codes.h"
#include "doorkit/terminal/ra_data_codes.h"
#include "doorkit/terminal/terminal_output.h"
#include "platform/screen.h"

namespace {

using namespace ra_codes;

// What the codes are in the middle of. A collector holds "x" and the characters so far.
struct CodeState {
  bool system_pending = false;
  bool user_data_pending = false;
  BoundedText<3> colour;
  BoundedText<4> text_number;

  bool Open() const {
    return system_pending || user_data_pending || !colour.empty() || !text_number.empty();
  }
};

// What a byte asks of the output path beside the text it shows.
enum class Effect { kNone, kWaitForEnter, kBell, kPause, kHangUp, kClearToEol, kColour };

struct Step {
  bool taken = false;
  Text shown;
  Effect effect = Effect::kNone;
  std::uint8_t colour = 0;
};

Step Taken(Text shown = {}) { return {true, shown, Effect::kNone, 0}; }
Step Does(Effect effect, std::uint8_t colour = 0) { return {true, {}, effect, colour}; }
Step NotTaken() { return {false, {}, Effect::kNone, 0}; }

CodeState g_state;

Step SystemCode(CodeState& state, std::uint8_t b) {
  state.system_pending = false;
  switch (UpCase437(b)) {
    case 'X': return Does(Effect::kHangUp);
    case '[': state.colour = "x"; return Taken();
    case '\\': return Does(Effect::kClearToEol);
    case ']': state.text_number = "x"; return Taken();
    default: return Taken(SystemDataCode(b));
  }
}

// One byte through the codes, in their order of precedence: the collectors, a pending ^K,
// a pending ^F, then (unless a backtick code has the byte) the control characters.
Step TakeByte(CodeState& state, std::uint8_t b, bool backtick_code_open) {
  if (!state.colour.empty()) {
    state.colour.push_back(UpCase437(b));
    if (state.colour.size() < 3) return Taken();
    const std::uint8_t value = HexValue(state.colour.Sub(1));
    state.colour.clear();
    return Does(Effect::kColour, value);
  }
  if (!state.text_number.empty()) {
    state.text_number.push_back(UpCase437(b));
    if (state.text_number.size() < 4) return Taken();
    const std::int32_t n = TextToInt(state.text_number.Sub(1));
    state.text_number.clear();
    return Taken(n > 0 ? DoorLangText(static_cast<std::uint16_t>(n)) : Text());
  }
  if (state.system_pending) return SystemCode(state, b);
  if (state.user_data_pending) {
    state.user_data_pending = false;
    return Taken(UserDataCode(b));
  }
  if (backtick_code_open || !IsRaControlCode(b)) return NotTaken();
  switch (b) {
    case kWaitForEnter: return Does(Effect::kWaitForEnter);
    case kUserData: state.user_data_pending = true; return Taken();
    case kBell: return Does(Effect::kBell);
    case kSystemData: state.system_pending = true; return Taken();
    case kPause: return Does(Effect::kPause);
    default: return Taken();  // ^Z
  }
}

void Perform(const Step& step) {
  switch (step.effect) {
    case Effect::kNone: break;
    case Effect::kWaitForEnter: WaitForKeyIn("\r"); break;
    case Effect::kBell: SendRemoteChar(kBell); break;  // the sysop's speaker stays silent
    case Effect::kPause: DoorDelay(1000); break;
    case Effect::kHangUp:
      if (!Session().LocalSession) SetDTR(false);
      break;
    case Effect::kClearToEol: DoorClrEol(); break;
    case Effect::kColour:
      // Also for a plain caller: then only the local screen changes colour.
      TextAttr = step.colour;
      SyncRemoteAttr();
      break;
  }
}

}  // namespace

std::optional<std::string> RaControlCode(std::uint8_t b, bool backtick_code_open) {
  Step step = TakeByte(g_state, b, backtick_code_open);
  NoteCodeOpen(kRaCodeOpen, g_state.Open());  // the output path tests the bit, not the state
  if (!step.taken) return std::nullopt;
  Perform(step);
  return step.shown.str();
}

bool RaCodePending() { return g_state.Open(); }

Text RaExpandPairsForCounting(const Text& line) {
  CodeState state = g_state;
  Text shown;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Step step = TakeByte(state, line[i], false);
    if (step.taken)
      shown += step.shown.view();
    else
      shown.push_back(line[i]);
  }
  return shown;
}

void ResetRaControlCodes() {
  g_state = CodeState{};
  NoteCodeOpen(kRaCodeOpen, false);
}
