// A caller whose terminal speaks UTF-8 instead of code page 437 ("+utf8" on the caller's line):
// every byte that a PC screen shows as a glyph (80h-FFh) goes out as that glyph's UTF-8 form,
// and what the caller types in UTF-8 comes back as the CP437 byte of its character.
//
// Control bytes and ASCII pass unchanged, so ANSI escape sequences (all ASCII) do too; the
// arguments of AVATAR commands are bytes, not glyphs, and pass unchanged while AVATAR
// commands are on. Typed characters without a CP437 form (and those whose form is a control
// byte, which would arrive as a control key), broken or overlong sequences are dropped; a
// sequence split across reads is completed by the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Utf8Line {
 public:
  // AVATAR/0+ commands (^V..., ^Y ch count) are recognised in the output only while on.
  void SetAvatarCommands(bool on) { avatar_ = on; }
  // One byte of the door's output, as it goes to the caller.
  void Encode(std::uint8_t byte, std::string& out);
  // Bytes of the door's output, as Encode takes them one by one.
  void Encode(std::string_view bytes, std::string& out);
  // The same into out, which has room for MostBytesFor(count) bytes; gives the bytes written.
  std::size_t Encode(const std::uint8_t* bytes, std::size_t count, char* out);
  // Room for the encoding of count bytes: three for a glyph, and one more because a glyph's
  // table entry is stored whole.
  static constexpr std::size_t MostBytesFor(std::size_t count) { return 3 * count + 1; }
  // Bytes the caller sent, as CP437 keys.
  void Decode(std::string_view bytes, std::string& out);

 private:
  enum class Out : std::uint8_t { kText, kAvatarCommand, kPatternLength, kArguments };
  bool avatar_ = false;
  Out out_state_ = Out::kText;
  std::string scratch_;  // a command byte's encoding
  std::size_t arguments_left_ = 0;

  int continuations_left_ = 0;  // of the sequence being decoded
  char32_t code_point_ = 0;
  char32_t smallest_ = 0;  // the least code point the sequence's length may carry
};
