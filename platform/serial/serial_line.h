// Inside the serial driver: what TUVO_FOSSIL names, and the line it opens. Each channel
// opens its descriptors in its own file (serial_stdio, serial_socket, serial_tty); the driver
// (serial.cpp) then reads and writes them the same way whatever they are.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ChannelKind { kStdio, kFd, kConnect, kListen, kDevice };

struct ChannelChoice {
  ChannelKind kind = ChannelKind::kDevice;
  std::string host;  // connect, listen
  std::string port;  // connect, listen (a service name or number)
  std::string path;  // device
  int fd = -1;       // fd: the descriptor read (and written, unless out_fd differs)
  int out_fd = -1;   // fd: the descriptor written
  std::optional<bool> telnet;  // from "+telnet" / "+raw"; otherwise the channel's default
  bool utf8 = false;   // "+utf8": the caller's terminal shows UTF-8 (platform/utf8_line.h)
  bool no_cd = false;  // "+nocd": a line without a DCD wire (a three-wire cable)
};

// The port (DX) a drop file's COM port 0 becomes: there is no port to open.
inline constexpr std::uint16_t kNoComPort = 0xFFFF;

// Reads a TUVO_FOSSIL value; fossil_port (DX) names the device when the value is empty.
// Nothing for a value that names no channel, and for an empty value with kNoComPort.
std::optional<ChannelChoice> ParseChannel(std::string_view value, std::uint16_t fossil_port);

// What a descriptor is; decides how it is read, written and asked for its output queue.
enum class FdKind { kSocket, kTerminal, kPipe, kOther };
FdKind KindOfFd(int fd);

struct SerialLine {
  int in_fd = -1;
  int out_fd = -1;
  FdKind in_kind = FdKind::kOther;
  FdKind out_kind = FdKind::kOther;
  bool owns_fds = false;     // opened here: closed at the end
  bool modem_lines = false;  // a serial device: carrier is DCD, DTR is real, break is real
  // Carrier is DCD only where the line's modem status can be read and "+nocd" is not given;
  // otherwise it is the line's own state (open until end of file, an error or a hang-up).
  bool dcd_watched = false;
  bool telnet = false;
  bool listening_side = false;  // asks the caller for the telnet options it wants
  // Settings to give back at the end (terminals put into raw mode, descriptors made
  // non-blocking).
  int termios_fd = -1;
  termios saved_termios{};
  int saved_in_flags = -1;
  int saved_out_flags = -1;
};

// The channels. Each returns false when the channel cannot be opened.
bool OpenStdioLine(SerialLine& line);
bool OpenFdLine(int in_fd, int out_fd, SerialLine& line);
bool OpenConnectLine(const std::string& host, const std::string& port, SerialLine& line);
bool OpenListenLine(const std::string& host, const std::string& port, SerialLine& line);
bool OpenDeviceLine(const std::string& path, std::uint32_t bits_per_second, SerialLine& line);
// TCP keepalive on a caller's socket, so that a peer that vanished without a word (a cut
// line, a crashed machine) is noticed as a lost carrier; other sockets are left alone.
void KeepAlive(int fd);
// Gives back the settings changed at opening and closes what the line owns.
void CloseLine(SerialLine& line);

// Whether the terminal's modem status lines can be read (not on a pseudo-terminal or an
// adapter without them).
bool ModemStatusReadable(int fd);

// Puts a terminal into raw mode (8 bits, no echo, no signals, no translation) and remembers
// its settings in the line.
bool MakeTerminalRaw(int fd, SerialLine& line);
// Makes a non-socket descriptor non-blocking, remembering its flags in the line (sockets
// are read and written with MSG_DONTWAIT instead, leaving the shared description alone).
void MakeNonBlocking(SerialLine& line);

// The standard descriptors stdio uses (0 and 1); tests point them elsewhere.
void SetStdioFds(int in_fd, int out_fd);
// Standard input and output again.
void ResetStdioFds();
int StdioInFd();
int StdioOutFd();
// The port a listening channel waits on (0 when none), for tests that call it.
int SerialListeningPort();
void SetSerialListeningPort(int port);
void ResetSerialListeningPort();

// Why a channel could not be opened, in the sysop's words: what was tried and the system's
// reason ("connect 127.0.0.1:2323: connection refused"). Each channel notes it where it
// gives up; the driver takes it once per initialise.
void NoteLineFailure(std::string_view what, std::string_view reason);
void NoteLineFailure(std::string_view what, int error);  // errno's text
std::string TakeLineFailure();
void ResetLineFailure();

// Every system call of the driver passes here (the count tests and benchmarks read).
void NoteSystemCall();
