// The Linux FOSSIL driver: one port, its line (serial_line.h), a transmit buffer, a receive
// buffer and, on a telnet line, the protocol filter.
//
// When the line itself is asked (one "look": read what has arrived, hand on what waits to be
// sent, read DCD, ask the kernel whether its output queue is empty): at a status request or
// a receive when the program has waited since the last look (platform/wait.h calls
// BeforeWait), or when the coarse steady clock has moved to another millisecond (the clock
// is read at every 32nd request only: reading it costs more than the rest of a request,
// also for the requests a write block counts); and always
// while the driver itself waits. So a status request per byte costs no system call per byte,
// and a caller's key is seen as soon as the wait it ended returns.
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/kernel_clock.h"
#include "platform/runtime.h"
#include "platform/serial/serial_line.h"
#include "platform/signals.h"
#include "platform/serial/telnet_filter.h"
#include "platform/serial/transmit_queue.h"
#include "platform/utf8_line.h"
#include "platform/wait.h"

namespace {

// The transmit buffer. On a terminal or a serial device what it holds may still take seconds
// to go out at a modem's speed after the caller paused the output, so it stays small there;
// behind a socket or a pipe the kernel queues far more anyway, and its size only decides how
// many system calls a screen costs.
constexpr std::size_t kDeviceTransmitBufferBytes = 4096;
constexpr std::size_t kStreamTransmitBufferBytes = 16384;
constexpr std::size_t kUtf8StreamTransmitBufferBytes = 3 * kStreamTransmitBufferBytes;
constexpr std::size_t kReceiveBufferBytes = 4096;
// Telnet answers waiting for a peer that does not read.
constexpr std::size_t kControlQueueLimitBytes = 16 * 1024;
// Reads of the line at one look while they bring only telnet commands.
constexpr int kReadsPerLook = 16;
// Status requests between two readings of the clock.
constexpr int kRequestsPerClockReading = 32;
// DCD changes wake no poll(): a wait on a serial device looks at the lines this often.
constexpr int kModemLineLookMs = 100;
// A transmit into a full buffer hands control to the program's watch this often (a tick).
constexpr int kTransmitWatchMs = 55;
constexpr std::uint32_t kDefaultSpeed = 38400;
// Initialise answers the revision (5) in BH and the highest function (1Bh) in BL.
constexpr std::uint16_t kFossilInfo = 0x051B;

// Why the last initialise failed (SerialFailureReason).
std::string g_failure;

bool SameOpenFile(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Bytes kept as a string (the telnet filter and the UTF-8 decoder add to them), taken from
// the front.
struct ByteQueue {
  std::string bytes;
  std::size_t head = 0;

  std::size_t size() const { return bytes.size() - head; }
  bool empty() const { return head == bytes.size(); }
  const char* data() const { return bytes.data() + head; }
  std::uint8_t front() const { return static_cast<std::uint8_t>(bytes[head]); }
  void Consume(std::size_t n) {
    head += n;
    if (head >= bytes.size()) {
      Clear();
    } else if (head >= 2 * kDeviceTransmitBufferBytes) {
      bytes.erase(0, head);
      head = 0;
    }
  }
  void Clear() {
    bytes.clear();
    head = 0;
  }
};

struct Port {
  bool open = false;
  SerialLine line;
  std::unique_ptr<TelnetFilter> telnet;
  std::unique_ptr<Utf8Line> utf8;  // a UTF-8 caller: glyphs translated both ways
  std::string received;            // a UTF-8 caller's bytes before they become keys
  std::string glyphs;              // a UTF-8 caller's output on its way into the buffer
  ByteQueue control;  // telnet commands and answers: sent before data, never purged
  TransmitQueue tx;   // the door's bytes, escaped for the line
  std::size_t tx_limit = kDeviceTransmitBufferBytes;  // the transmit buffer's size
  // The line has the first 0xFF of a doubled 0xFF but not yet its partner: the partner
  // goes next, before any command, and a purge keeps it.
  bool tx_mid_pair = false;
  ByteQueue rx;
  bool carrier = false;
  bool kernel_empty = true;  // the kernel had nothing left to send when last asked
  bool kernel_ask_due = true;  // a look since the kernel's queue was last asked
  std::int64_t last_look_ms = 0;
  int requests_since_clock = 0;
  bool look_due = true;
  ChannelKind kind = ChannelKind::kDevice;
  std::string device_path;  // a serial device's path, for a program the line is lent to
};

Port g_port;
std::uint32_t g_speed = kDefaultSpeed;
bool g_break_checking = true;
std::string g_default_channel;  // what the drop file names, for an unset TUVO_FOSSIL
bool g_avatar_commands = false;
std::uint64_t g_system_calls = 0;
FossilDriver g_driver = LinuxFossilDriver;
TransmitWaitHook g_transmit_wait = nullptr;

// SerialKnownLine's word, kept up after every change of the carrier, of the receive
// buffer's emptiness, of the port's opening and of the installed driver: at every look (the
// transmit wait's hook reads it inside a call), at every lost carrier (also outside a call:
// a signal, the drain before a wait), at the end of every call of the driver and when a
// driver is installed.
void PublishKnownLine() {
  std::uint16_t bits = 0;
  if (g_port.open && g_driver == LinuxFossilDriver) {
    bits = kStatusAlwaysSet;
    if (!g_port.rx.empty()) bits |= kStatusDataReady;
    if (g_port.carrier) bits |= kStatusCarrier;
  }
  serial_detail::known_line = bits;
}

bool IsSocket(FdKind kind) { return kind == FdKind::kSocket; }

void LoseCarrier() {
  if (!g_port.carrier) return;
  g_port.carrier = false;
  g_port.tx.Clear();
  g_port.control.Clear();
  g_port.tx_mid_pair = false;
  // A closed descriptor stays readable: it must not keep waking the program's waits.
  UnwatchDescriptor(g_port.line.in_fd);
  PublishKnownLine();
}

// Ends the connection from this side (without modem lines this is what lowering DTR does).
void HangUp() {
  if (!g_port.carrier) return;
  if (IsSocket(g_port.line.in_kind)) {
    NoteSystemCall();
    shutdown(g_port.line.in_fd, SHUT_RDWR);
  }
  LoseCarrier();
}

// Hands bytes to the line without blocking: how many it took, or -1 when the line failed.
long WriteLine(const char* bytes, std::size_t count) {
  if (count == 0) return 0;  // never a zero-length write: some peers take it as an end
  NoteSystemCall();
  const SerialLine& line = g_port.line;
  const ssize_t n = IsSocket(line.out_kind)
                        ? send(line.out_fd, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL)
                        : write(line.out_fd, bytes, count);
  if (n >= 0) return n;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  return -1;
}

// Whether bytes hold an odd number of 0xFF, found by the library's search: output has few.
bool OddFfCount(const char* bytes, std::size_t count) {
  bool odd = false;
  for (const char* end = bytes + count;
       (bytes = static_cast<const char*>(std::memchr(bytes, 0xFF, static_cast<std::size_t>(end - bytes)))) != nullptr;
       ++bytes)
    odd = !odd;
  return odd;
}

// Sends what waits, as far as the line takes it now.
void Drain() {
  while (g_port.carrier) {
    if (g_port.tx.empty()) g_port.tx_mid_pair = false;
    const bool door_bytes = g_port.tx_mid_pair || (g_port.control.empty() && !g_port.tx.empty());
    if (!door_bytes && g_port.control.empty()) return;
    const char* const bytes = door_bytes ? g_port.tx.data() : g_port.control.data();
    const std::size_t count = !door_bytes ? g_port.control.size() : g_port.tx_mid_pair ? 1 : g_port.tx.size();
    const long n = WriteLine(bytes, count);
    if (n < 0) {
      LoseCarrier();
      return;
    }
    if (n == 0) return;
    if (door_bytes) {
      if (g_port.telnet && OddFfCount(bytes, static_cast<std::size_t>(n))) g_port.tx_mid_pair = !g_port.tx_mid_pair;
      g_port.tx.Consume(static_cast<std::size_t>(n));
    } else {
      g_port.control.Consume(static_cast<std::size_t>(n));
    }
    g_port.kernel_empty = false;
    if (static_cast<std::size_t>(n) < count) return;  // the kernel is full for now
  }
}

// Takes what has arrived (as much as the receive buffer has room for). Telnet commands take
// no room: while reads bring only those, a few more follow, so that a caller sending nothing
// else costs a look per 64 KiB and not per 4 KiB.
void ReadLine() {
  for (int reads = 0; reads < kReadsPerLook; ++reads) {
    if (!g_port.carrier || g_port.rx.size() >= kReceiveBufferBytes) return;
    std::uint8_t bytes[kReceiveBufferBytes];
    const std::size_t room = kReceiveBufferBytes - g_port.rx.size();
    const SerialLine& line = g_port.line;
    NoteSystemCall();
    const ssize_t n = IsSocket(line.in_kind) ? recv(line.in_fd, bytes, room, MSG_DONTWAIT)
                                             : read(line.in_fd, bytes, room);
    if (n <= 0) {
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        // The end of the input, EIO of a hung-up terminal, a reset connection.
        LoseCarrier();
      }
      return;
    }
    std::string& data = g_port.utf8 ? g_port.received : g_port.rx.bytes;
    if (g_port.telnet) {
      g_port.telnet->Receive(bytes, static_cast<std::size_t>(n), data, g_port.control.bytes);
      // A terminal answers the few requests it makes; a peer whose requests pile up answers
      // unread is no terminal, and must not be given all of the memory.
      if (g_port.control.size() > kControlQueueLimitBytes) {
        Drain();
        if (g_port.control.size() > kControlQueueLimitBytes) HangUp();
      }
    } else {
      data.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    }
    if (g_port.utf8) {
      g_port.utf8->Decode(g_port.received, g_port.rx.bytes);
      g_port.received.clear();
    }
    if (static_cast<std::size_t>(n) < room || !g_port.rx.empty()) return;
  }
}

bool DcdOn() {
  int lines = 0;
  NoteSystemCall();
  if (ioctl(g_port.line.in_fd, TIOCMGET, &lines) != 0) return false;
  return (lines & TIOCM_CD) != 0;
}

bool KernelOutputEmpty() {
  const SerialLine& line = g_port.line;
  int queued = 0;
  unsigned long request = 0;
  switch (line.out_kind) {
    case FdKind::kSocket: request = SIOCOUTQ; break;
    case FdKind::kTerminal: request = TIOCOUTQ; break;
    case FdKind::kPipe: request = FIONREAD; break;  // what the reader has not taken yet
    case FdKind::kOther: return true;
  }
  NoteSystemCall();
  if (ioctl(line.out_fd, request, &queued) != 0) return true;
  return queued == 0;
}

// The clock that spaces the looks: the kernel's coarse steady clock, a third of the cost of
// the precise one, which a byte-by-byte output reads every 32 bytes; its grain (a few
// milliseconds) only makes looks between waits rarer. An installed time source when there is one.
std::int64_t LookClockMs() {
  if (InstalledTimeSource() != nullptr) return SteadyMs();
  timespec ts{};
  ReadKernelClock(CLOCK_MONOTONIC_COARSE, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1'000'000;
}

// One look at the line; when forced, whatever the clock says; with clock_now, when the clock
// moved on, however few requests came since it was last read.
void Look(bool forced, bool clock_now = false) {
  if (!g_port.open) return;
  if (!forced && !g_port.look_due && !clock_now && ++g_port.requests_since_clock < kRequestsPerClockReading)
    return;
  g_port.requests_since_clock = 0;
  const std::int64_t now = LookClockMs();
  if (!forced && !g_port.look_due && now == g_port.last_look_ms) return;
  // The first look after a wait that found the line with nothing to read: that poll was its read.
  const bool quiet_since_wait = !forced && g_port.look_due && QuietAtLastWait(g_port.line.in_fd);
  g_port.last_look_ms = now;
  g_port.look_due = false;
  DispatchPendingSignal();  // a hang-up noted since is lost carrier now
  if (!quiet_since_wait) ReadLine();
  Drain();
  if (g_port.carrier && g_port.line.dcd_watched && !DcdOn()) LoseCarrier();
  g_port.kernel_ask_due = true;
  PublishKnownLine();  // the program's watch may run before this call of the driver ends
}

// What the kernel still holds matters only once the driver's own buffers are empty, and
// it can only have become empty since it was last asked if a look came in between.
void AskKernelQueue() {
  if (!g_port.kernel_ask_due || g_port.kernel_empty || !g_port.carrier) return;
  if (!g_port.tx.empty() || !g_port.control.empty()) return;
  g_port.kernel_ask_due = false;
  g_port.kernel_empty = KernelOutputEmpty();
}

// Blocks until the line can take output (want_output) or has input, a signal arrives,
// timeout_ms passes (-1: no limit) or, on a serial device, the time to look at DCD again has
// come. On the test clock a limited wait only looks, and the clock moves on instead.
void WaitForLine(bool want_input, bool want_output, int timeout_ms) {
  const SerialLine& line = g_port.line;
  pollfd fds[3];
  nfds_t count = 0;
  const short in_events = want_input ? POLLIN : 0;
  const short out_events = want_output ? POLLOUT : 0;
  if (line.in_fd == line.out_fd) {
    fds[count++] = {line.in_fd, static_cast<short>(in_events | out_events), 0};
  } else {
    if (want_input) fds[count++] = {line.in_fd, in_events, 0};
    if (want_output) fds[count++] = {line.out_fd, out_events, 0};
  }
  const nfds_t signal_index = count;
  if (SignalPipeFd() >= 0) fds[count++] = {SignalPipeFd(), POLLIN, 0};
  int wait_ms = timeout_ms;
  if (line.dcd_watched && (wait_ms < 0 || wait_ms > kModemLineLookMs)) wait_ms = kModemLineLookMs;
  TimeSource* const source = wait_ms >= 0 ? InstalledTimeSource() : nullptr;
  NoteSystemCall();
  const int n = poll(fds, count, source != nullptr ? 0 : wait_ms);
  if (n > 0 && signal_index < count && (fds[signal_index].revents & POLLIN)) {
    if (const int number = TakePendingSignal(); number != 0) ActOnSignal(number);
  }
  if (source != nullptr && n == 0) source->Pass(wait_ms);
}

bool OutputEmpty() {
  return g_port.tx.empty() && g_port.control.empty() && (g_port.kernel_empty || !g_port.carrier);
}

std::uint16_t StatusBits() {
  std::uint16_t ax = kStatusAlwaysSet;
  if (!g_port.rx.empty()) ax |= kStatusDataReady;
  if (g_port.tx.size() < g_port.tx_limit) ax |= kStatusOutputRoom;
  if (OutputEmpty()) ax |= kStatusOutputEmpty;
  if (g_port.carrier) ax |= kStatusCarrier;
  return ax;
}

// A hang-up, a terminate request and a broken pipe end the call, not the program. An
// interrupt does the same when Ctrl-Break checking is off; with it on, it ends the program
// as it does without a port.
void OnPortSignal(int number) {
  if (number == SIGINT && g_break_checking) Halt(0);
  LoseCarrier();
}

void BeforeWait() {
  if (!g_port.open) return;
  Drain();
  g_port.look_due = true;
}

bool OpenChannel(const ChannelChoice& channel, SerialLine& line) {
  switch (channel.kind) {
    case ChannelKind::kStdio: return OpenStdioLine(line);
    case ChannelKind::kFd: return OpenFdLine(channel.fd, channel.out_fd, line);
    case ChannelKind::kConnect: return OpenConnectLine(channel.host, channel.port, line);
    case ChannelKind::kListen: return OpenListenLine(channel.host, channel.port, line);
    case ChannelKind::kDevice: return OpenDeviceLine(channel.path, g_speed, line);
  }
  return false;
}

std::string FossilSetting() {
  const char* value = std::getenv("TUVO_FOSSIL");
  if (value != nullptr && *value != '\0') return value;
  if (SerialPassedSocket()) return "fd:" + std::to_string(kFirstPassedFd) + "+telnet";
  return g_default_channel;
}

std::optional<ChannelChoice> ChannelFromEnv(std::uint16_t fossil_port) {
  return ParseChannel(FossilSetting(), fossil_port);
}

// The failure in the sysop's words, with what TUVO_FOSSIL (or the drop file) said.
std::string FailureText(std::uint16_t fossil_port, bool named_a_channel) {
  const std::string setting = FossilSetting();
  const char* value = std::getenv("TUVO_FOSSIL");
  const bool unset = value == nullptr || *value == '\0';
  const bool passed = unset && SerialPassedSocket();
  const bool from_drop_file = unset && !passed && !setting.empty();
  if (setting.empty() && fossil_port == kNoComPort)
    return "TUVO_FOSSIL is not set and the drop file names COM port 0 (no port)";
  const std::string head = setting.empty()    ? "TUVO_FOSSIL is not set: COM" + std::to_string(fossil_port + 1)
                           : passed         ? "the socket LISTEN_FDS passed, " + setting
                           : from_drop_file ? "the drop file's line " + setting
                                            : "TUVO_FOSSIL=" + setting;
  if (!named_a_channel) return head + ": names no channel";
  const std::string reason = TakeLineFailure();
  return reason.empty() ? head : head + ": " + reason;
}

// TUVO_CHARSET=utf8 (or utf-8, any case) asks for a UTF-8 caller on any channel.
bool CharsetIsUtf8() {
  const char* value = std::getenv("TUVO_CHARSET");
  if (value == nullptr) return false;
  std::string name(value);
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name == "utf8" || name == "utf-8";
}

void Init(FossilRegs& regs) {
  if (g_port.open) {
    regs.ax = kFossilSignature;
    regs.bx = kFossilInfo;
    return;
  }
  regs.ax = 0;
  g_failure.clear();
  TakeLineFailure();
  const auto channel = ChannelFromEnv(regs.dx);
  if (!channel) {
    g_failure = FailureText(regs.dx, false);
    return;
  }
  SerialLine line;
  if (!OpenChannel(*channel, line)) {
    g_failure = FailureText(regs.dx, true);
    return;
  }
  if (channel->telnet) line.telnet = *channel->telnet;
  line.dcd_watched = line.modem_lines && !channel->no_cd && ModemStatusReadable(line.in_fd);
  MakeNonBlocking(line);
  g_port = Port{};
  g_port.open = true;
  g_port.carrier = true;
  g_port.line = line;
  g_port.tx_limit = line.out_kind == FdKind::kTerminal || line.modem_lines ? kDeviceTransmitBufferBytes
                                                                           : kStreamTransmitBufferBytes;
  g_port.kind = channel->kind;
  g_port.device_path = channel->path;
  if (line.telnet) {
    g_port.telnet = std::make_unique<TelnetFilter>();
    // On a connection it did not accept (a board's socket, a plain TCP launcher) the door
    // still asks for character mode: a client left in line mode would hold every key back
    // until Enter. A board that agreed these already gets requests it ignores (RFC 1143).
    if (line.listening_side) {
      g_port.telnet->AskOptions(g_port.control.bytes);
    } else {
      g_port.telnet->AskCharacterMode(g_port.control.bytes);
    }
  }
  if (channel->utf8 || CharsetIsUtf8()) {
    g_port.utf8 = std::make_unique<Utf8Line>();
    g_port.utf8->SetAvatarCommands(g_avatar_commands);
    // A glyph is up to three bytes on the line: behind a socket or a pipe the buffer holds as
    // many of the door's bytes as for a CP437 caller, so a screen costs no more writes.
    if (g_port.tx_limit == kStreamTransmitBufferBytes) g_port.tx_limit = kUtf8StreamTransmitBufferBytes;
  }
  WatchDescriptor(line.in_fd);
  SetSignalAction(OnPortSignal);
  SetSerialWaitHook(BeforeWait);
  Drain();
  regs.ax = kFossilSignature;
  regs.bx = kFossilInfo;
}

void Deinit() {
  if (!g_port.open) return;
  Drain();
  UnwatchDescriptor(g_port.line.in_fd);
  SetSignalAction(nullptr);
  SetSerialWaitHook(nullptr);
  CloseLine(g_port.line);
  g_port = Port{};
}

// Waits while the transmit buffer is full and the caller is there, a tick at a time, with the
// kit's watch between the ticks (SetTransmitWaitHook). False when the watch gave up: what
// waits to be sent is then dropped.
bool WaitForRoom() {
  while (g_port.carrier && g_port.tx.size() >= g_port.tx_limit) {
    Drain();
    if (g_port.tx.size() < g_port.tx_limit) break;
    WaitForLine(false, true, kTransmitWatchMs);
    Look(true);
    if (g_port.tx.size() < g_port.tx_limit) break;
    if (g_transmit_wait != nullptr && !g_transmit_wait()) return false;
  }
  return g_port.open;  // the watch may have ended the session
}

// Bytes as they go on the line: escaped for telnet.
void QueueForLine(const std::uint8_t* bytes, std::size_t count) {
  if (g_port.telnet) {
    g_port.tx.Added(g_port.telnet->Send(bytes, count, g_port.tx.Room(TelnetFilter::MostBytesFor(count))));
  } else {
    g_port.tx.Append(reinterpret_cast<const char*>(bytes), count);
  }
}

// Bytes into the transmit buffer: as UTF-8 for a caller who asked for it, escaped for the line.
void Queue(const std::uint8_t* bytes, std::size_t count) {
  if (g_port.utf8) {
    // Into a buffer kept by the port: it only grows, so its room is never cleared again.
    std::string& glyphs = g_port.glyphs;
    if (glyphs.size() < Utf8Line::MostBytesFor(count)) glyphs.resize(Utf8Line::MostBytesFor(count));
    const std::size_t length = g_port.utf8->Encode(bytes, count, glyphs.data());
    QueueForLine(reinterpret_cast<const std::uint8_t*>(glyphs.data()), length);
  } else {
    QueueForLine(bytes, count);
  }
  if (g_port.tx.size() >= g_port.tx_limit) Drain();
}

void Transmit(std::uint8_t byte) {
  if (!g_port.open) return;
  if (!WaitForRoom()) return;  // given up: dropped
  if (!g_port.carrier) return;  // nowhere to send it
  Queue(&byte, 1);
}

// How many of the bytes fit into room once translated and escaped for the line (at least
// one: a transmit byte by byte also takes a doubled 0xFF or a glyph's three bytes into the
// last free place).
std::size_t BytesThatFit(const std::uint8_t* bytes, std::size_t count, std::size_t room) {
  if (g_port.utf8) {  // a glyph is three bytes at most, each of them doubled at most
    const std::size_t most = g_port.telnet ? 6 : 3;
    return std::min(count, std::max<std::size_t>(1, room / most));
  }
  if (!g_port.telnet) return std::min(count, room);
  if (count <= room / 2) return count;  // fits even when every byte is doubled
  std::size_t n = 0;
  for (std::size_t used = 0; n < count && used < room; ++n) used += bytes[n] == kTelnetIac ? 2 : 1;
  return n;
}

// The bytes of a run after one status request's look: the run's other requests are
// counted, so that the clock is read at the next request as it would be after them one
// by one, and the bytes go into the buffer as far as it has room, waiting for more as a
// transmit does.
std::size_t TransmitBlock(const std::uint8_t* bytes, std::size_t count) {
  if (!g_port.open || count == 0) return 0;
  Look(false);
  const std::size_t counted = std::min<std::size_t>(count - 1, kRequestsPerClockReading);
  g_port.requests_since_clock += static_cast<int>(counted);
  std::size_t taken = 0;
  while (taken < count) {
    if (!WaitForRoom()) break;  // given up: the rest is dropped
    if (!g_port.carrier) break;  // the rest has nowhere to go
    const std::size_t room = g_port.tx.size() < g_port.tx_limit ? g_port.tx_limit - g_port.tx.size() : 0;
    const std::size_t run = BytesThatFit(bytes + taken, count - taken, room);
    Queue(bytes + taken, run);
    taken += run;
  }
  return taken;
}

std::uint8_t Receive() {
  if (!g_port.open) return 0;
  Look(false);
  while (g_port.rx.empty()) {
    if (!g_port.carrier) return 0;  // nothing will come
    WaitForLine(true, !g_port.tx.empty() || !g_port.control.empty(), -1);
    Look(true);
  }
  const std::uint8_t byte = g_port.rx.front();
  g_port.rx.Consume(1);
  return byte;
}

void SetDtr(bool raise) {
  if (!g_port.open) return;
  SerialLine& line = g_port.line;
  if (line.modem_lines) {
    int dtr = TIOCM_DTR;
    NoteSystemCall();
    ioctl(line.in_fd, raise ? TIOCMBIS : TIOCMBIC, &dtr);
    // The modem hangs up and DCD tells; on a line without DCD nothing would.
    if (!raise && !line.dcd_watched) LoseCarrier();
    return;
  }
  if (!raise) HangUp();
}

void PurgeOutput() {
  if (!g_port.open) return;
  if (g_port.tx_mid_pair) {
    g_port.tx.KeepFirst(1);  // the partner of the 0xFF already sent
  } else {
    g_port.tx.Clear();
  }
  const SerialLine& line = g_port.line;
  if (line.out_kind == FdKind::kTerminal) {
    NoteSystemCall();
    tcflush(line.out_fd, TCOFLUSH);
  }
}

// Only what the driver holds: bytes still in the kernel arrive later, as new input.
void PurgeInput() {
  if (!g_port.open) return;
  g_port.rx.Clear();
}

void SetBreak(bool start) {
  if (!g_port.open || !g_port.carrier) return;
  const SerialLine& line = g_port.line;
  if (line.modem_lines) {
    NoteSystemCall();
    ioctl(line.out_fd, start ? TIOCSBRK : TIOCCBRK, 0);
  } else if (start && g_port.telnet) {
    g_port.telnet->SendBreak(g_port.control.bytes);
    Drain();
  }
}

}  // namespace

std::uint16_t serial_detail::known_line = 0;

void NoteSystemCall() { ++g_system_calls; }

bool SerialSendAlone(std::uint8_t byte) {
  // The steps of TransmitBlock for one byte where none of them does more than count: the
  // look not due at this request, no wait for room, the byte queued as it is.
  Port& port = g_port;
  if (serial_detail::known_line == 0 || !port.carrier) return false;
  if (port.look_due || port.requests_since_clock + 1 >= kRequestsPerClockReading) return false;
  if (port.tx.size() >= port.tx_limit || port.utf8) return false;
  if (port.telnet && !port.telnet->SendsUnchanged(byte)) return false;
  ++port.requests_since_clock;
  port.tx.Push(static_cast<char>(byte));
  if (port.tx.size() >= port.tx_limit) Drain();  // as Queue does; a lost carrier publishes itself
  return true;
}

void LinuxFossilDriver(FossilRegs& regs) {
  switch (regs.Ah()) {
    case kFossilTransmit:
      Transmit(regs.Al());
      regs.ax = StatusBits();
      break;
    case kFossilReceive:
      regs.ax = Receive();
      break;
    case kFossilStatus:
      if ((regs.Al() & kStatusAnswerOnly) == 0) Look(false, (regs.Al() & kStatusLookWhenDue) != 0);
      if ((regs.Al() & kStatusWithoutOutputQueue) == 0) AskKernelQueue();
      regs.ax = StatusBits();
      break;
    case kFossilInit:
      Init(regs);
      break;
    case kFossilDeinit:
      Deinit();
      break;
    case kFossilDtr:
      SetDtr(regs.Al() != 0);
      break;
    case kFossilWriteBlock:
      regs.ax = static_cast<std::uint16_t>(TransmitBlock(regs.es_di, regs.cx));
      break;
    case kFossilPurgeOutput:
      PurgeOutput();
      break;
    case kFossilPurgeInput:
      PurgeInput();
      break;
    case kFossilBreak:
      SetBreak(regs.Al() != 0);
      break;
    default:
      break;
  }
  PublishKnownLine();
}

void FossilCall(FossilRegs& regs) { g_driver(regs); }

void SetFossilDriver(FossilDriver driver) {
  g_driver = driver != nullptr ? driver : LinuxFossilDriver;
  PublishKnownLine();
}

void SerialSetSpeed(std::uint32_t bits_per_second) { g_speed = bits_per_second; }

void SerialSetBreakChecking(bool on) { g_break_checking = on; }

void SerialSetDefaultChannel(std::string_view value) { g_default_channel = value; }

void SerialSetAvatarCommands(bool on) {
  g_avatar_commands = on;
  if (g_port.utf8) g_port.utf8->SetAvatarCommands(on);
}

bool SerialHandleIsLine(int fd) {
  if (fd < 0) return false;
  const FdKind kind = KindOfFd(fd);
  return kind == FdKind::kSocket || kind == FdKind::kTerminal;
}

bool SerialUsesStdio() {
  const auto channel = ChannelFromEnv(0);
  return channel && channel->kind == ChannelKind::kStdio;
}

bool SerialLineUses(int fd) {
  const auto channel = ChannelFromEnv(0);
  if (!channel) return false;
  switch (channel->kind) {
    case ChannelKind::kStdio: return SameOpenFile(fd, STDIN_FILENO) || SameOpenFile(fd, STDOUT_FILENO);
    case ChannelKind::kFd: return SameOpenFile(fd, channel->fd);
    default: return false;
  }
}

std::string SerialFailureReason() { return g_failure; }

LentLine SerialLend() {
  LentLine lent;
  if (!g_port.open) return lent;
  Drain();
  SerialLine& line = g_port.line;
  lent.open = true;
  lent.telnet = line.telnet;
  lent.watch_fd = line.in_fd;
  lent.watch_out_fd = line.out_fd;
  lent.watch_dcd = line.dcd_watched;
  if (line.modem_lines && !g_port.device_path.empty()) {
    // The device keeps the driver's settings (8N1, CLOCAL): the program opens it itself.
    lent.device = g_port.device_path;
    return lent;
  }
  lent.on_stdio = g_port.kind == ChannelKind::kStdio;
  lent.in_fd = line.in_fd;
  lent.out_fd = line.out_fd;
  if (line.termios_fd >= 0) {
    NoteSystemCall();
    tcsetattr(line.termios_fd, TCSADRAIN, &line.saved_termios);
  }
  if (line.saved_out_flags >= 0) fcntl(line.out_fd, F_SETFL, line.saved_out_flags);
  if (line.saved_in_flags >= 0) fcntl(line.in_fd, F_SETFL, line.saved_in_flags);
  return lent;
}

void SerialTakeBack() {
  if (!g_port.open) return;
  SerialLine& line = g_port.line;
  if (!line.modem_lines || g_port.device_path.empty()) {
    // What was found at opening stays what the end gives back.
    const termios found = line.saved_termios;
    const int found_in = line.saved_in_flags, found_out = line.saved_out_flags;
    if (line.termios_fd >= 0) MakeTerminalRaw(line.termios_fd, line);
    line.saved_termios = found;
    if (found_in >= 0) fcntl(line.in_fd, F_SETFL, found_in | O_NONBLOCK);
    if (found_out >= 0) fcntl(line.out_fd, F_SETFL, found_out | O_NONBLOCK);
  }
  g_port.look_due = true;
}

void SetTransmitWaitHook(TransmitWaitHook hook) { g_transmit_wait = hook; }

std::uint64_t SerialSystemCalls() { return g_system_calls; }

std::size_t SerialTransmitBufferBytes() { return g_port.open ? g_port.tx_limit : 0; }

void ResetSerial() {
  Deinit();
  g_driver = LinuxFossilDriver;
  g_speed = kDefaultSpeed;
  g_break_checking = true;
  g_failure.clear();
  g_default_channel.clear();
  g_avatar_commands = false;
  g_transmit_wait = nullptr;
  SetStdioFds(STDIN_FILENO, STDOUT_FILENO);
  PublishKnownLine();
}
