// callershot <veldran> <board-dir> <picture.png>: runs the door on a board with a caller on
// a socket, draws what the caller receives with libvterm (the bytes shown as a CP437
// terminal shows them) and writes the 80x25 screen as a PNG picture once the prompt
// animation plays; then the caller presses a key and the door ends.
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "font.h"
#include "platform/cp437.h"
#include "png.h"

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
// The animation has played a while: the picture and the list are all there.
constexpr auto kAnimationBeforePicture = std::chrono::milliseconds(1500);
constexpr auto kGiveUp = std::chrono::seconds(20);

// The caller's terminal: a CP437 terminal, so bytes from 80h on are its glyphs.
void Feed(VTerm* vt, const char* bytes, std::size_t n) {
  std::string utf8;
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    utf8 += b < 0x80 ? std::string(1, static_cast<char>(b)) : cp437::GlyphUtf8(b);
  }
  vterm_input_write(vt, utf8.data(), utf8.size());
}

bool RowHasText(VTermScreen* screen, int row) {
  char text[kColumns * 4];
  const VTermRect rect{row, row + 1, 0, kColumns};
  const std::size_t n = vterm_screen_get_text(screen, text, sizeof text, rect);
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] != ' ') return true;
  return false;
}

std::vector<std::uint8_t> Draw(VTermScreen* screen) {
  constexpr int width = kColumns * kGlyphWidth, height = kRows * kGlyphHeight;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
      VTermColor fg = cell.fg, bg = cell.bg;
      vterm_screen_convert_color_to_rgb(screen, &fg);
      vterm_screen_convert_color_to_rgb(screen, &bg);
      if (cell.attrs.reverse) std::swap(fg, bg);
      const int byte = cell.chars[0] == 0 ? ' ' : cp437::ByteOf(cell.chars[0]);
      const Glyph glyph = GlyphOf(static_cast<std::uint8_t>(byte < 0 ? '?' : byte));
      for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x) {
          const bool on = glyph[static_cast<std::size_t>(y)] & (0x80 >> x);
          const VTermColor& c = on ? fg : bg;
          const std::size_t at = (static_cast<std::size_t>(row * kGlyphHeight + y) * width +
                                  static_cast<std::size_t>(col * kGlyphWidth + x)) * 3;
          rgb[at] = c.rgb.red;
          rgb[at + 1] = c.rgb.green;
          rgb[at + 2] = c.rgb.blue;
        }
    }
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: callershot <veldran> <board-dir> <picture.png>\n");
    return 2;
  }
  int line[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, line) != 0) return 1;
  const pid_t door = ::fork();
  if (door == 0) {
    ::close(line[1]);
    if (::chdir(argv[2]) != 0) ::_exit(127);
    ::setenv("RA", argv[2], 1);
    ::setenv("TUVO_FOSSIL", ("fd:" + std::to_string(line[0]) + "+raw").c_str(), 1);
    ::setenv("TUVO_CONSOLE", "none", 1);
    ::execl(argv[1], argv[1], static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(line[0]);

  VTerm* vt = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt, 1);
  vterm_state_set_bold_highbright(vterm_obtain_state(vt), 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);

  using Clock = std::chrono::steady_clock;
  const auto give_up = Clock::now() + kGiveUp;
  Clock::time_point animation_seen{};
  bool pictured = false;
  for (;;) {
    pollfd p{line[1], POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      char bytes[4096];
      const ssize_t n = ::read(line[1], bytes, sizeof bytes);
      if (n <= 0) break;  // the door hung up
      Feed(vt, bytes, static_cast<std::size_t>(n));
    }
    if (animation_seen == Clock::time_point{} && RowHasText(screen, 22)) animation_seen = Clock::now();
    if (!pictured && animation_seen != Clock::time_point{} &&
        Clock::now() - animation_seen > kAnimationBeforePicture) {
      if (!WritePng(argv[3], kColumns * kGlyphWidth, kRows * kGlyphHeight, Draw(screen))) {
        std::fprintf(stderr, "callershot: cannot write %s\n", argv[3]);
        return 1;
      }
      pictured = true;
      if (::write(line[1], " ", 1) != 1) break;
    }
    if (Clock::now() > give_up) {
      std::fprintf(stderr, "callershot: the door did not end\n");
      ::kill(door, SIGKILL);
      break;
    }
  }
  int status = 0;
  ::waitpid(door, &status, 0);
  vterm_free(vt);
  if (!pictured) {
    std::fprintf(stderr, "callershot: the door ended before its prompt played\n");
    return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
