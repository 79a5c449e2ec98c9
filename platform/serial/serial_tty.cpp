// Terminals: a serial device named by its path (raw 8N1 at the line speed, carrier on DCD,
// DTR and break on the real lines), and raw mode for a terminal given as standard input or
// as an inherited descriptor.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial/serial_line.h"

namespace {

// The speed constant for a standard rate; 38400 for any other.
speed_t SpeedConstant(std::uint32_t bits_per_second) {
  switch (bits_per_second) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B38400;
  }
}

}  // namespace

bool ModemStatusReadable(int fd) {
  int lines = 0;
  NoteSystemCall();
  return ioctl(fd, TIOCMGET, &lines) == 0;
}

bool MakeTerminalRaw(int fd, SerialLine& line) {
  termios settings{};
  NoteSystemCall();
  if (tcgetattr(fd, &settings) != 0) return false;
  line.termios_fd = fd;
  line.saved_termios = settings;
  cfmakeraw(&settings);
  // One byte is enough for a read; without it a read of a quiet terminal returns 0 as if
  // the line had been closed.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  NoteSystemCall();
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

bool OpenDeviceLine(const std::string& path, std::uint32_t bits_per_second, SerialLine& line) {
  NoteSystemCall();
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    NoteLineFailure(path, errno);
    return false;
  }
  NoteSystemCall();
  if (!isatty(fd) || !MakeTerminalRaw(fd, line)) {
    NoteLineFailure(path, isatty(fd) ? errno : ENOTTY);
    close(fd);
    line = SerialLine{};
    return false;
  }
  termios settings{};
  tcgetattr(fd, &settings);
  // 8N1 without software flow control (the bytes are binary); hardware flow control stays
  // as the board set it. CLOCAL: a carrier drop must not make reads fail or send SIGHUP,
  // the driver watches DCD itself. No HUPCL: closing must not hang up.
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | HUPCL);
  settings.c_cflag |= CS8 | CREAD | CLOCAL;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  cfsetispeed(&settings, SpeedConstant(bits_per_second));
  cfsetospeed(&settings, SpeedConstant(bits_per_second));
  NoteSystemCall();
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    NoteLineFailure(path, errno);
    tcsetattr(fd, TCSANOW, &line.saved_termios);
    close(fd);
    line = SerialLine{};
    return false;
  }
  int dtr = TIOCM_DTR;
  NoteSystemCall();
  ioctl(fd, TIOCMBIS, &dtr);
  line.in_fd = line.out_fd = fd;
  line.in_kind = line.out_kind = FdKind::kTerminal;
  line.owns_fds = true;
  line.modem_lines = true;
  line.telnet = false;
  return true;
}
