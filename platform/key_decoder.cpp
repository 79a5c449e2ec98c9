#include "platform/key_decoder.h"

#include <charconv>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

constexpr char kEsc = 0x1B;

// The sequences terminals send for the PC's extended keys, in their plain (unmodified)
// form. CSI and SS3 sequences with a modifier parameter are brought to this form first.
struct KeySequence {
  std::string_view bytes;
  std::uint8_t scan;
};

constexpr KeySequence kKeySequences[] = {
    // Cursor keys: ANSI (ESC [) and application mode (ESC O), VT100.
    {"\x1B[A", kScanUp},
    {"\x1B[B", kScanDown},
    {"\x1B[C", kScanRight},
    {"\x1B[D", kScanLeft},
    {"\x1BOA", kScanUp},
    {"\x1BOB", kScanDown},
    {"\x1BOC", kScanRight},
    {"\x1BOD", kScanLeft},
    // Home and End: xterm (CSI H/F, SS3 H/F), VT220 (1~ 4~), rxvt (7~ 8~).
    {"\x1B[H", kScanHome},
    {"\x1B[F", kScanEnd},
    {"\x1BOH", kScanHome},
    {"\x1BOF", kScanEnd},
    {"\x1B[1~", kScanHome},
    {"\x1B[4~", kScanEnd},
    {"\x1B[7~", kScanHome},
    {"\x1B[8~", kScanEnd},
    // The VT220 editing keys.
    {"\x1B[2~", kScanIns},
    {"\x1B[3~", kScanDel},
    {"\x1B[5~", kScanPgUp},
    {"\x1B[6~", kScanPgDn},
    // F1-F4 as VT100 PF1-PF4, F1-F10 as VT220 function keys (16~ is not a key).
    {"\x1BOP", kScanF1},
    {"\x1BOQ", kScanF1 + 1},
    {"\x1BOR", kScanF1 + 2},
    {"\x1BOS", kScanF1 + 3},
    {"\x1B[11~", kScanF1},
    {"\x1B[12~", kScanF1 + 1},
    {"\x1B[13~", kScanF1 + 2},
    {"\x1B[14~", kScanF1 + 3},
    {"\x1B[15~", kScanF1 + 4},
    {"\x1B[17~", kScanF1 + 5},
    {"\x1B[18~", kScanF1 + 6},
    {"\x1B[19~", kScanF1 + 7},
    {"\x1B[20~", kScanF1 + 8},
    {"\x1B[21~", kScanF1 + 9},
    // The Linux console's F1-F5.
    {"\x1B[[A", kScanF1},
    {"\x1B[[B", kScanF1 + 1},
    {"\x1B[[C", kScanF1 + 2},
    {"\x1B[[D", kScanF1 + 3},
    {"\x1B[[E", kScanF1 + 4},
};

// The PC's Alt+letter scan codes, A to Z.
constexpr std::uint8_t kAltLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// A CSI sequence longer than this is no key; its bytes are passed through.
constexpr std::size_t kMaxSequenceBytes = 32;

int ScanOf(std::string_view plain) {
  for (const KeySequence& k : kKeySequences)
    if (k.bytes == plain) return k.scan;
  return -1;
}

KeyMatchResult Extended(std::uint8_t scan, std::size_t length, std::uint8_t shift_flags = 0) {
  return {KeyMatch::kComplete, length, std::string{'\0', static_cast<char>(scan)}, shift_flags};
}

KeyMatchResult Bytes(KeyMatch match, std::string_view input, std::size_t length) {
  return {match, length, std::string(input.substr(0, length)), 0};
}

KeyMatchResult Partial() { return {KeyMatch::kPartial, 0, {}, 0}; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

KeyMatchResult AltLetter(char c) {
  const int index = (c | 0x20) - 'a';
  // Alt-Shift-letter comes as ESC and the upper-case letter: Shift is told with it.
  const bool shifted = c >= 'A' && c <= 'Z';
  return Extended(kAltLetterScan[index], 2, shifted ? kShiftAlt | kShiftLeft : kShiftAlt);
}

// The xterm modifier parameter (1 + shift 1, alt 2, ctrl 4) as shift flags.
std::uint8_t ShiftFlagsOfModifier(int modifier) {
  const int bits = modifier - 1;
  std::uint8_t flags = 0;
  if (bits & 1) flags |= kShiftLeft;
  if (bits & 2) flags |= kShiftAlt;
  if (bits & 4) flags |= kShiftCtrl;
  return flags;
}

// Up to two numeric parameters "p1;p2" (either may be empty). False for anything else.
bool ParseParameters(std::string_view text, int& p1, int& p2, bool& has_p1, bool& has_p2) {
  p1 = p2 = 0;
  has_p1 = has_p2 = false;
  const std::size_t semicolon = text.find(';');
  const std::string_view first = text.substr(0, semicolon);
  const std::string_view second =
      semicolon == std::string_view::npos ? std::string_view{} : text.substr(semicolon + 1);
  auto number = [](std::string_view digits, int& value, bool& has) {
    if (digits.empty()) return true;
    if (digits.size() > 3) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    has = true;
    return error == std::errc{} && end == digits.data() + digits.size();
  };
  return number(first, p1, has_p1) && number(second, p2, has_p2);
}

// CSI: ECMA-48 5.4: parameter bytes 30h-3Fh, intermediate bytes 20h-2Fh, final byte 40h-7Eh.
KeyMatchResult MatchCsi(std::string_view input, bool wait_over) {
  // The Linux console's function keys: ESC [ [ A..E ('[' would end a CSI).
  if (input.size() >= 3 && input[2] == '[') {
    if (input.size() == 3) return wait_over ? Bytes(KeyMatch::kNotMine, input, 1) : Partial();
    if (input[3] >= 'A' && input[3] <= 'E') return Extended(static_cast<std::uint8_t>(kScanF1 + input[3] - 'A'), 4);
    return Bytes(KeyMatch::kNotMine, input, 3);
  }
  std::size_t i = 2;
  while (i < input.size() && input[i] >= 0x30 && input[i] <= 0x3F) ++i;
  const std::size_t parameters_end = i;
  while (i < input.size() && input[i] >= 0x20 && input[i] <= 0x2F) ++i;
  if (i >= kMaxSequenceBytes) return Bytes(KeyMatch::kNotMine, input, i);
  if (i == input.size()) return wait_over ? Bytes(KeyMatch::kNotMine, input, 1) : Partial();
  const char final_byte = input[i];
  // A byte that cannot belong to a CSI ends it malformed; it is decoded on its own.
  if (final_byte < 0x40 || final_byte > 0x7E) return Bytes(KeyMatch::kNotMine, input, i);
  const std::size_t length = i + 1;
  if (parameters_end != i) return Bytes(KeyMatch::kNotMine, input, length);  // intermediates: no key

  int p1 = 0, p2 = 0;
  bool has_p1 = false, has_p2 = false;
  if (!ParseParameters(input.substr(2, parameters_end - 2), p1, p2, has_p1, has_p2))
    return Bytes(KeyMatch::kNotMine, input, length);

  int scan = -1;
  if (final_byte == '~') {
    if (has_p1) scan = ScanOf("\x1B[" + std::to_string(p1) + "~");
  } else if (!has_p1 || p1 == 1) {
    // ESC [ 1 ; m X: xterm's modified cursor keys, Home, End and F1-F4 (as CSI P..S).
    const std::string csi = std::string("\x1B[") + final_byte;
    const std::string ss3 = std::string("\x1BO") + final_byte;
    scan = ScanOf(csi);
    if (scan < 0 && final_byte >= 'P' && final_byte <= 'S') scan = ScanOf(ss3);
    if (has_p1 && !has_p2) scan = -1;  // ESC [ 1 X is no key
  }
  if (scan < 0) return Bytes(KeyMatch::kNotMine, input, length);
  return Extended(static_cast<std::uint8_t>(scan), length, has_p2 ? ShiftFlagsOfModifier(p2) : 0);
}

KeyMatchResult MatchEscape(std::string_view input, bool wait_over) {
  if (input.size() == 1) return wait_over ? Bytes(KeyMatch::kComplete, input, 1) : Partial();
  const char next = input[1];
  if (next == '[') return MatchCsi(input, wait_over);
  if (next == 'O') {
    // SS3 (ECMA-48 8.3.141) with one final byte; else ESC O was Alt+O.
    if (input.size() == 2) return wait_over ? AltLetter('O') : Partial();
    const int scan = ScanOf(input.substr(0, 3));
    if (scan >= 0) return Extended(static_cast<std::uint8_t>(scan), 3);
    return AltLetter('O');
  }
  if (IsLetter(next)) return AltLetter(next);
  return Bytes(KeyMatch::kNotMine, input, 1);
}

// Length of the UTF-8 sequence a lead byte starts (0: no lead byte).
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// A typed character in UTF-8 as the CP437 byte the PC program knows, "?" when the code
// page has none. Bytes that are no UTF-8 are passed through as they are.
KeyMatchResult MatchUtf8(std::string_view input, bool wait_over) {
  const std::size_t length = Utf8Length(static_cast<unsigned char>(input[0]));
  if (length == 0) return Bytes(KeyMatch::kNotMine, input, 1);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == input.size()) return wait_over ? Bytes(KeyMatch::kNotMine, input, 1) : Partial();
    if ((static_cast<unsigned char>(input[i]) & 0xC0) != 0x80) return Bytes(KeyMatch::kNotMine, input, 1);
  }
  std::size_t at = 0;
  const char32_t cp = cp437::NextCodePoint(input.substr(0, length), at);
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Bytes(KeyMatch::kNotMine, input, 1);
  const int byte = cp437::ByteOf(cp);
  // Control bytes stay what the keys for them send; the symbols shown for them are no keys.
  const char key = byte >= 0x80 ? static_cast<char>(byte) : '?';
  return {KeyMatch::kComplete, length, std::string(1, key), 0};
}

}  // namespace

KeyMatchResult MatchKey(std::string_view input, bool wait_over) {
  if (input.empty()) return Partial();
  const auto first = static_cast<unsigned char>(input[0]);
  if (first == kEsc) return MatchEscape(input, wait_over);
  if (first == 0x7F) return {KeyMatch::kComplete, 1, "\x08", 0};  // the terminal's Backspace
  if (first >= 0x80) return MatchUtf8(input, wait_over);
  return Bytes(KeyMatch::kComplete, input, 1);
}

DecodedKeys DecodeKeys(KeyDecoder& decoder, std::string_view bytes, bool wait_over) {
  decoder.pending.append(bytes);
  DecodedKeys out;
  const std::string_view input = decoder.pending;
  std::size_t at = 0;
  while (at < input.size()) {
    KeyMatchResult key = MatchKey(input.substr(at), wait_over);
    if (key.match == KeyMatch::kPartial) break;
    out.pc_keys += key.keys;
    out.shift_flags = key.shift_flags;
    at += key.length;
  }
  decoder.pending.erase(0, at);
  return out;
}
