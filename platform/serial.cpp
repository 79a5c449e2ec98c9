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

#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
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
#include "platform/runtime.h"
#include "platform/serial_line.h"
#include "platform/signals.h"
#include "platform/telnet_filter.h"
#include "platform/wait.h"

namespace {

constexpr std::size_t kTransmitBufferBytes = 4096;
constexpr std::size_t kReceiveBufferBytes = 4096;
// Telnet answers waiting for a peer that does not read.
constexpr std::size_t kControlQueueLimitBytes = 16 * 1024;
// Status requests between two readings of the clock.
constexpr int kRequestsPerClockReading = 32;
// DCD changes wake no poll(): a wait on a serial device looks at the lines this often.
constexpr int kModemLineLookMs = 100;
constexpr std::uint32_t kDefaultSpeed = 38400;
// Initialise answers the revision (5) in BH and the highest function (1Bh) in BL.
constexpr std::uint16_t kFossilInfo = 0x051B;

// Bytes on their way, taken from the front.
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
    } else if (head >= 2 * kTransmitBufferBytes) {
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
  ByteQueue control;  // telnet commands and answers: sent before data, never purged
  ByteQueue tx;       // the door's bytes, escaped for the line
  // The line has the first 0xFF of a doubled 0xFF but not yet its partner: the partner
  // goes next, before any command, and a purge keeps it.
  bool tx_mid_pair = false;
  ByteQueue rx;
  bool carrier = false;
  bool kernel_empty = true;  // the kernel had nothing left to send at the last look
  std::int64_t last_look_ms = 0;
  int requests_since_clock = 0;
  bool look_due = true;
};

Port g_port;
std::uint32_t g_speed = kDefaultSpeed;
bool g_break_checking = true;
std::uint64_t g_system_calls = 0;
FossilDriver g_driver = LinuxFossilDriver;

bool IsSocket(FdKind kind) { return kind == FdKind::kSocket; }

void LoseCarrier() {
  if (!g_port.carrier) return;
  g_port.carrier = false;
  g_port.tx.Clear();
  g_port.control.Clear();
  g_port.tx_mid_pair = false;
  // A closed descriptor stays readable: it must not keep waking the program's waits.
  UnwatchDescriptor(g_port.line.in_fd);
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
    ByteQueue* queue = nullptr;
    if (g_port.tx_mid_pair || (g_port.control.empty() && !g_port.tx.empty())) {
      queue = &g_port.tx;
    } else if (!g_port.control.empty()) {
      queue = &g_port.control;
    } else {
      return;
    }
    const std::size_t count = queue == &g_port.tx && g_port.tx_mid_pair ? 1 : queue->size();
    const long n = WriteLine(queue->data(), count);
    if (n < 0) {
      LoseCarrier();
      return;
    }
    if (n == 0) return;
    if (queue == &g_port.tx && g_port.telnet && OddFfCount(queue->data(), static_cast<std::size_t>(n)))
      g_port.tx_mid_pair = !g_port.tx_mid_pair;
    queue->Consume(static_cast<std::size_t>(n));
    g_port.kernel_empty = false;
    if (static_cast<std::size_t>(n) < count) return;  // the kernel is full for now
  }
}

// Takes what has arrived (as much as the receive buffer has room for).
void ReadLine() {
  if (!g_port.carrier || g_port.rx.size() >= kReceiveBufferBytes) return;
  std::uint8_t bytes[kReceiveBufferBytes];
  const std::size_t room = kReceiveBufferBytes - g_port.rx.size();
  const SerialLine& line = g_port.line;
  NoteSystemCall();
  const ssize_t n = IsSocket(line.in_kind) ? recv(line.in_fd, bytes, room, MSG_DONTWAIT)
                                           : read(line.in_fd, bytes, room);
  if (n > 0) {
    if (g_port.telnet) {
      g_port.telnet->Receive(bytes, static_cast<std::size_t>(n), g_port.rx.bytes, g_port.control.bytes);
      // A terminal answers the few requests it makes; a peer whose requests pile up answers
      // unread is no terminal, and must not be given all of the memory.
      if (g_port.control.size() > kControlQueueLimitBytes) {
        Drain();
        if (g_port.control.size() > kControlQueueLimitBytes) HangUp();
      }
    } else {
      g_port.rx.bytes.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    }
  } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    // The end of the input, EIO of a hung-up terminal, a reset connection.
    LoseCarrier();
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
// milliseconds) only makes looks between waits rarer. The test clock when tests set it.
std::int64_t LookClockMs() {
  if (TestClockActive()) return SteadyMs();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1'000'000;
}

// One look at the line; when forced, whatever the clock says.
void Look(bool forced) {
  if (!g_port.open) return;
  if (!forced && !g_port.look_due && ++g_port.requests_since_clock < kRequestsPerClockReading) return;
  g_port.requests_since_clock = 0;
  const std::int64_t now = LookClockMs();
  if (!forced && !g_port.look_due && now == g_port.last_look_ms) return;
  g_port.last_look_ms = now;
  g_port.look_due = false;
  DispatchPendingSignal();  // a hang-up noted since is lost carrier now
  ReadLine();
  Drain();
  if (g_port.carrier && g_port.line.modem_lines && !DcdOn()) LoseCarrier();
  if (g_port.carrier && g_port.tx.empty() && g_port.control.empty() && !g_port.kernel_empty)
    g_port.kernel_empty = KernelOutputEmpty();
}

// Blocks until the line can take output (want_output) or has input, a signal arrives or,
// on a serial device, the time to look at DCD again has come.
void WaitForLine(bool want_input, bool want_output) {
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
  NoteSystemCall();
  const int n = poll(fds, count, line.modem_lines ? kModemLineLookMs : -1);
  if (n > 0 && signal_index < count && (fds[signal_index].revents & POLLIN)) {
    if (const int number = TakePendingSignal(); number != 0) ActOnSignal(number);
  }
}

bool OutputEmpty() {
  return g_port.tx.empty() && g_port.control.empty() && (g_port.kernel_empty || !g_port.carrier);
}

std::uint16_t StatusBits() {
  std::uint16_t ax = kStatusAlwaysSet;
  if (!g_port.rx.empty()) ax |= kStatusDataReady;
  if (g_port.tx.size() < kTransmitBufferBytes) ax |= kStatusOutputRoom;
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
    case ChannelKind::kFd: return OpenFdLine(channel.fd, line);
    case ChannelKind::kConnect: return OpenConnectLine(channel.host, channel.port, line);
    case ChannelKind::kListen: return OpenListenLine(channel.host, channel.port, line);
    case ChannelKind::kDevice: return OpenDeviceLine(channel.path, g_speed, line);
  }
  return false;
}

std::optional<ChannelChoice> ChannelFromEnv(std::uint16_t fossil_port) {
  const char* value = std::getenv("TUVO_FOSSIL");
  return ParseChannel(value != nullptr ? value : "", fossil_port);
}

void Init(FossilRegs& regs) {
  if (g_port.open) {
    regs.ax = kFossilSignature;
    regs.bx = kFossilInfo;
    return;
  }
  regs.ax = 0;
  // Signals are only noted from here on, and a broken pipe is a failed write.
  InstallSignalHandlers();
  const auto channel = ChannelFromEnv(regs.dx);
  if (!channel) return;
  SerialLine line;
  if (!OpenChannel(*channel, line)) return;
  if (channel->telnet) line.telnet = *channel->telnet;
  MakeNonBlocking(line);
  g_port = Port{};
  g_port.open = true;
  g_port.carrier = true;
  g_port.line = line;
  if (line.telnet) {
    g_port.telnet = std::make_unique<TelnetFilter>();
    if (line.listening_side) g_port.telnet->AskOptions(g_port.control.bytes);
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

// Waits while the transmit buffer is full and the caller is there.
void WaitForRoom() {
  while (g_port.carrier && g_port.tx.size() >= kTransmitBufferBytes) {
    Drain();
    if (g_port.tx.size() < kTransmitBufferBytes) break;
    WaitForLine(false, true);
    Look(true);
  }
}

// Bytes into the transmit buffer, escaped for the line.
void Queue(const std::uint8_t* bytes, std::size_t count) {
  if (g_port.telnet) {
    g_port.telnet->Send(bytes, count, g_port.tx.bytes);
  } else {
    g_port.tx.bytes.append(reinterpret_cast<const char*>(bytes), count);
  }
  if (g_port.tx.size() >= kTransmitBufferBytes) Drain();
}

void Transmit(std::uint8_t byte) {
  if (!g_port.open) return;
  WaitForRoom();
  if (!g_port.carrier) return;  // nowhere to send it
  Queue(&byte, 1);
}

// How many of the bytes fit into room once escaped for the line (at least one: a transmit
// byte by byte also takes a doubled 0xFF into the last free place).
std::size_t BytesThatFit(const std::uint8_t* bytes, std::size_t count, std::size_t room) {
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
    WaitForRoom();
    if (!g_port.carrier) break;  // the rest has nowhere to go
    const std::size_t run = BytesThatFit(bytes + taken, count - taken, kTransmitBufferBytes - g_port.tx.size());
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
    WaitForLine(true, !g_port.tx.empty() || !g_port.control.empty());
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
    return;  // the modem hangs up; DCD tells
  }
  if (!raise) HangUp();
}

void PurgeOutput() {
  if (!g_port.open) return;
  if (g_port.tx_mid_pair) {
    g_port.tx.bytes.erase(g_port.tx.head + 1);  // the partner of the 0xFF already sent
  } else {
    g_port.tx.Clear();
  }
  const SerialLine& line = g_port.line;
  if (line.out_kind == FdKind::kTerminal) {
    NoteSystemCall();
    tcflush(line.out_fd, TCOFLUSH);
  }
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

void NoteSystemCall() { ++g_system_calls; }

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
      Look(false);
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
    case kFossilBreak:
      SetBreak(regs.Al() != 0);
      break;
    default:
      break;
  }
}

void FossilCall(FossilRegs& regs) { g_driver(regs); }

void SetFossilDriver(FossilDriver driver) { g_driver = driver != nullptr ? driver : LinuxFossilDriver; }

void SerialSetSpeed(std::uint32_t bits_per_second) { g_speed = bits_per_second; }

void SerialSetBreakChecking(bool on) { g_break_checking = on; }

bool SerialUsesStdio() {
  const auto channel = ChannelFromEnv(0);
  return channel && channel->kind == ChannelKind::kStdio;
}

std::uint64_t SerialSystemCalls() { return g_system_calls; }

void ResetSerial() {
  Deinit();
  g_driver = LinuxFossilDriver;
  g_speed = kDefaultSpeed;
  g_break_checking = true;
  SetStdioFds(STDIN_FILENO, STDOUT_FILENO);
}
