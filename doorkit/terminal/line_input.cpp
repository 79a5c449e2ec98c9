#include "doorkit/terminal/line_input.h"

#include <string>

#include "doorkit/door.h"
#include "doorkit/terminal/backtick_codes.h"

namespace {

constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

void Echo(std::string_view text) { TextWrite(StdOutput, text); }

}  // namespace

void ReadTypedLine(TextRec& f) {
  int count = 0;
  for (;;) {
    const std::uint8_t key = DoorReadKey();
    if (key == 0) {
      DoorReadKey();  // an extended key does not edit the line
    } else if (key == kBs) {
      if (count > 0) {
        --count;
        Echo("\b \b");
      }
    } else if (key == kCr) {
      Echo("\r\n");
      break;
    } else if (key >= 0x20 && count < kMaxTypedLine) {
      // A typed backtick is echoed doubled, so that it shows as itself and starts no code.
      std::string echo(1, static_cast<char>(key));
      if (key == kBacktick) echo += static_cast<char>(kBacktick);
      Echo(echo);
      f.buffer[static_cast<std::size_t>(count++)] = key;
    }
  }
  f.buffer[static_cast<std::size_t>(count)] = kCr;
  f.buffer[static_cast<std::size_t>(count) + 1] = kLf;
  f.buf_pos = 0;
  f.buf_end = static_cast<std::uint16_t>(count + 2);
}
