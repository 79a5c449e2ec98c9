// Terminal key sequences into PC keys. The user's terminal sends a key as a byte, as an
// escape sequence (VT100/xterm CSI and SS3 forms, the Linux console's F1-F5) or as UTF-8;
// the PC program wants the BIOS form: a byte, or 00h followed by a scan code
// (platform/keyboard.h).
//
// The recogniser looks at the start of the input and answers complete (a key), not mine
// (bytes that are no key sequence, passed through as they are) or partial (the start of a
// sequence, more bytes needed). It has no clock: whether the wait for the rest of a
// sequence is over is the caller's decision, passed in explicitly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How long a lone ESC (or any cut-off sequence) waits for the rest before it counts as
// typed on its own. Terminals send a whole sequence in one write; a person cannot type
// ESC and the next key within this time.
inline constexpr int kEscapeWaitMs = 50;
constexpr bool EscapeWaitOver(std::int64_t waited_ms) { return waited_ms >= kEscapeWaitMs; }

enum class KeyMatch {
  kComplete,  // a key: `keys` holds its PC form
  kNotMine,   // no key sequence: `keys` holds the bytes, passed through as they are
  kPartial,   // the start of a sequence: more bytes needed, or the wait to end
};

struct KeyMatchResult {
  KeyMatch match = KeyMatch::kPartial;
  std::size_t length = 0;       // input bytes taken (0 when partial)
  std::string keys;             // PC key bytes
  std::uint8_t shift_flags = 0; // modifiers the sequence told (platform/keyboard.h bits)
};

// The first key of input (not empty). With wait_over the answer is never partial: what
// has come so far is taken as it stands (a lone ESC is the key 1Bh, ESC O is Alt+O).
KeyMatchResult MatchKey(std::string_view input, bool wait_over);

// The recogniser over a byte stream: a sequence split across reads waits in `pending`.
struct KeyDecoder {
  std::string pending;
};

struct DecodedKeys {
  std::string pc_keys;
  std::uint8_t shift_flags = 0;  // of the last key decoded
};

// Decodes bytes after what is pending. wait_over: no more bytes are coming for a pending
// sequence (the caller's ESC timeout), so it is taken as it stands.
DecodedKeys DecodeKeys(KeyDecoder& decoder, std::string_view bytes, bool wait_over);
inline bool KeysPending(const KeyDecoder& decoder) { return !decoder.pending.empty(); }
