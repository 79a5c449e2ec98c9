// The serial driver as a FOSSIL driver answers INT 14h (FOSSIL revision 5): the kit puts a
// function number in AH and its arguments in AL, BX, CX, DX (the port) and ES:DI, calls
// the driver and reads the answer from AX. Only the functions below are served; others
// leave the registers as they were.
//
// Write block (19h) takes a run of bytes in one call after one status request's look: the
// other bytes count as status requests towards the next reading of the clock, each byte is
// taken as a transmit would take it (waiting for room), and once carrier is gone the rest
// is dropped. AX answers how many bytes were taken.
//
// On Linux the driver reaches the caller through one channel named by TUVO_FOSSIL:
//   stdio               standard input and output (raw: the board does telnet)
//   fd:N                an inherited connected descriptor (telnet on a socket, raw otherwise)
//   connect:HOST:PORT   a connection back to a port the board opened (raw)
//   /dev/...            a serial device: raw 8N1, carrier is DCD, DTR is real (raw)
//   listen:HOST:PORT    one telnet caller accepted on that address, then no more listening
//   unset               COM port DX+1 as /dev/ttyS<DX>
// "+telnet" or "+raw" after the channel overrides its telnet default; "+utf8" translates the
// caller's UTF-8 terminal (platform/utf8_line.h; TUVO_CHARSET=utf8 does the same for any
// channel); "+nocd" takes no notice of DCD on a line without the wire. A serial line whose
// modem status cannot be read (a pseudo-terminal) has carrier while it is open. Telnet on a
// connection the driver did not accept asks the caller's client for character mode.
//
// Like a FOSSIL driver it keeps a transmit buffer (4 KiB on a terminal or serial device,
// 16 KiB on a socket or pipe: SerialTransmitBufferBytes), handed to the line without blocking
// when it is full, at every look at the line and before every wait of the program
// (platform/wait.h); a transmit into a full buffer waits in poll() until the line takes
// more, running the program's watch (SetTransmitWaitHook) about once a tick while it waits.
// "Output empty" means that buffer and the kernel's queue (SIOCOUTQ, TIOCOUTQ) are
// empty; the kernel's queue is asked at most once a look, and only by a status request that
// wants to know (not one with kStatusWithoutOutputQueue). Status requests are cheap: the line itself is looked at after every wait of the
// program, and otherwise at most once a millisecond (the coarse steady clock, a few
// milliseconds of grain, is read at every 32nd request); between looks a request is
// answered from what the driver knows, so a status request per byte costs no system call
// per byte.
//
// A hang-up, a closed connection, an error on the line, SIGHUP, SIGPIPE and SIGTERM all make
// the carrier false; none of them ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Function numbers (AH).
inline constexpr std::uint8_t kFossilTransmit = 0x01;    // AL = byte; waits for room
inline constexpr std::uint8_t kFossilReceive = 0x02;     // -> AL = byte; waits for one
inline constexpr std::uint8_t kFossilStatus = 0x03;      // -> AX = status bits
inline constexpr std::uint8_t kFossilInit = 0x04;        // BX = 0 -> AX = 1954h
inline constexpr std::uint8_t kFossilDeinit = 0x05;
inline constexpr std::uint8_t kFossilDtr = 0x06;         // AL = 1 raise, 0 lower
inline constexpr std::uint8_t kFossilPurgeOutput = 0x09;
inline constexpr std::uint8_t kFossilPurgeInput = 0x0A;  // drops what has been received
inline constexpr std::uint8_t kFossilWriteBlock = 0x19;  // CX bytes at ES:DI -> AX = taken
inline constexpr std::uint8_t kFossilBreak = 0x1A;       // AL = 1 start, 0 stop

// The answer of a successful initialise.
inline constexpr std::uint16_t kFossilSignature = 0x1954;

// AL of a status request (03h) from an asker that looks only at carrier and received data
// (a key check): the driver then need not ask the kernel whether its queue is empty, and
// the "output empty" bit says what it last knew. Drivers that ignore AL answer in full.
inline constexpr std::uint8_t kStatusWithoutOutputQueue = 0x01;
// AL of a status request from an asker that asks at most once a millisecond of the coarse
// clock and answers from that in between (the kit's key check): look at the line now when
// the clock moved on since the last look, whatever the count of requests ...
inline constexpr std::uint8_t kStatusLookWhenDue = 0x02;
// ... and, in between, only what the driver knows: no look, not counted as a request.
inline constexpr std::uint8_t kStatusAnswerOnly = 0x04;

// Status bits (AX).
inline constexpr std::uint16_t kStatusDataReady = 0x0100;    // AH bit 0: received data
inline constexpr std::uint16_t kStatusOutputRoom = 0x2000;   // AH bit 5: room in the buffer
inline constexpr std::uint16_t kStatusOutputEmpty = 0x4000;  // AH bit 6: all output sent
inline constexpr std::uint16_t kStatusAlwaysSet = 0x0008;    // AL bit 3: set by every driver
inline constexpr std::uint16_t kStatusCarrier = 0x0080;      // AL bit 7: carrier detect

struct FossilRegs {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  const std::uint8_t* es_di = nullptr;  // the buffer of a block function

  std::uint8_t Ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t Al() const { return static_cast<std::uint8_t>(ax); }
  void SetAh(std::uint8_t v) { ax = static_cast<std::uint16_t>(v << 8 | (ax & 0xFF)); }
  void SetAl(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
};

// INT 14h: one call of the driver in effect.
void FossilCall(FossilRegs& regs);

// The driver FossilCall reaches: the Linux driver, or a test double (testing/serial_loopback.h).
using FossilDriver = void (*)(FossilRegs& regs);
void SetFossilDriver(FossilDriver driver);  // nullptr: the Linux driver
void LinuxFossilDriver(FossilRegs& regs);

// What the Linux driver knows of its line without a look, as a status request with
// kStatusAnswerOnly would answer it: kStatusCarrier and kStatusDataReady, beside
// kStatusAlwaysSet. Kept up at every change of either, so the kit's key check reads it
// without a call. 0 while the driver has no port open or another driver is installed
// (SetFossilDriver): ask through FossilCall then.
namespace serial_detail {
extern std::uint16_t known_line;
}
inline std::uint16_t SerialKnownLine() { return serial_detail::known_line; }

// A write block (19h) of one byte, taken the short way when nothing but the byte's own
// step would happen: the Linux driver installed with its port open, carrier there, no
// look at the line due at this request, room in the buffer, and a byte the line takes as
// it is (no UTF-8 translation, no telnet doubling). True when the byte was taken, exactly
// as the write block would have taken it; false when nothing was done: the caller makes
// the write block call.
bool SerialSendAlone(std::uint8_t byte);

// The line speed for a serial device, from the drop file; used where it is a standard rate,
// else 38400 (also when never set).
void SerialSetSpeed(std::uint32_t bits_per_second);

// Whether Ctrl-Break checking is on (the console's setting). While a port is open a SIGINT
// counts as lost carrier only when checking is off; with checking on it ends the program as
// it always does.
void SerialSetBreakChecking(bool on);

// The channel (a TUVO_FOSSIL value) the drop file names, taken when TUVO_FOSSIL is unset.
void SerialSetDefaultChannel(std::string_view value);
// Whether the caller's terminal takes AVATAR commands: their argument bytes are then never
// translated for a UTF-8 caller.
void SerialSetAvatarCommands(bool on);
// Whether a descriptor handed down by the board is one the caller can be on: an open socket
// or terminal.
bool SerialHandleIsLine(int fd);

// What standard input and output are, and whether a descriptor a drop file names is one of
// them: a board that runs its doors on their standard files may still write a drop file that
// says "local" or names no usable handle.
struct StandardFiles {
  bool stream = false;    // both a socket or a pipe
  bool socket = false;    // standard input is a socket
  bool terminal = false;  // both a terminal
  bool handle_is_stdio = false;  // the handle is the open file of standard input or output
  bool handle_is_line = false;   // the handle is an open socket or terminal
};
StandardFiles SerialStandardFiles(int handle);

// True when a service manager started this process with passed sockets (LISTEN_PID names
// it, LISTEN_FDS is at least 1): the first, descriptor 3, is the caller's connection. With
// TUVO_FOSSIL unset it is the line ("fd:3+telnet"), before anything a drop file names.
bool SerialPassedSocket();
inline constexpr int kFirstPassedFd = 3;

// True when TUVO_FOSSIL puts the caller on standard input and output: the sysop's screen must
// then go elsewhere (/dev/tty or nowhere).
bool SerialUsesStdio();

// True when TUVO_FOSSIL puts the caller's line on the open file fd refers to (stdio: the
// file of standard input or output; fd:N: that of N), whether or not the port is open yet.
bool SerialLineUses(int fd);

// True when the caller's line is the open file of standard input or output, whatever the
// channel names it by ("fd:1" on a board's pseudo-terminal).
bool SerialLineUsesStandardFiles();

// Why the last initialise of the Linux driver failed, for the sysop's log: the value of
// TUVO_FOSSIL and the system's reason ("TUVO_FOSSIL=connect:127.0.0.1:2323: connect
// 127.0.0.1:2323: connection refused"). Empty after a successful initialise.
std::string SerialFailureReason();

// The caller's line as another program gets it while the door waits for that program.
struct LentLine {
  bool open = false;      // false: no port is open (a local session)
  bool on_stdio = false;  // the line is the door's standard input and output
  std::string device;     // a serial device: the program opens it again by its path
  int in_fd = -1;         // otherwise the descriptors the program inherits
  int out_fd = -1;
  bool telnet = false;
  // What the door watches meanwhile for the caller's hang-up, reading nothing: the line's
  // descriptors (also a device's, which the door keeps open) and whether DCD is the carrier.
  int watch_fd = -1;
  int watch_out_fd = -1;
  bool watch_dcd = false;
};
// Hands on what waits to be sent and gives the line back as the door found it (blocking
// descriptors, a terminal's own modes), so that the program uses it as a door started by the
// board would. The driver reads nothing from the line until SerialTakeBack.
LentLine SerialLend();
// The driver's own modes again (raw, non-blocking); the next look sees what the program
// left: input waiting, or a line it hung up.
void SerialTakeBack();

// Called about once a tick while a transmit waits for room in a full buffer, so that the
// program watches its session (carrier, time, keys) as in every other wait; the hook may end
// the program. False gives the byte up: it is dropped. nullptr: the wait goes on until the
// line takes more or the carrier goes.
using TransmitWaitHook = bool (*)();
void SetTransmitWaitHook(TransmitWaitHook hook);

// System calls the Linux driver has made, for tests and benchmarks.
std::uint64_t SerialSystemCalls();
// The size of the open line's transmit buffer (0 when none is open): 4 KiB on a terminal or
// serial device, 16 KiB on a socket or pipe.
std::size_t SerialTransmitBufferBytes();

// For tests: closes what the Linux driver holds, puts it back as FossilCall's driver and
// forgets the speed, the break setting and the transmit wait hook.
void ResetSerial();
