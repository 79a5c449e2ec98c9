/*
 * Turns libtelnet's callbacks into plain calls that append to strings the caller supplies. A call
 * that feeds or prompts libtelnet first points send_, and for Receive also data_, at those
 * strings; OnEvent runs inside that call and routes the bytes there. The pointers are cleared
 * before returning, so no string is held between calls. Outgoing data skips libtelnet and is
 * escaped directly in Send.
 */
#include "platform/serial/telnet_filter.h"

#include <libtelnet.h>

#include <cstring>

namespace {

// The options this side takes part in; libtelnet refuses every other.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr char kNul = 0x00;

}  // namespace

// libtelnet keeps this pointer for OnEvent, so the object must stay at one address. If telnet_init
// fails, telnet_ stays null and the methods produce nothing.
TelnetFilter::TelnetFilter() { telnet_ = telnet_init(kOptions, OnEvent, 0, this); }

TelnetFilter::~TelnetFilter() {
  if (telnet_ != nullptr) telnet_free(telnet_);
}

void TelnetFilter::OnEvent(telnet_t*, telnet_event_t* event, void* self_ptr) {
  auto& self = *static_cast<TelnetFilter*>(self_ptr);
  switch (event->type) {
    case TELNET_EV_DATA:
      self.Deliver(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      if (self.send_ != nullptr) self.send_->append(event->data.buffer, event->data.size);
      break;
    default:
      // Commands (IAC BRK, AYT, ...), negotiation results, subnegotiations, warnings and
      // errors: nothing the door sees.
      break;
  }
}

void TelnetFilter::Deliver(const char* bytes, std::size_t count) {
  if (data_ == nullptr) return;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = bytes[i];
    // after_cr_ outlives the call, so a CR ending one read still swallows an LF starting the next.
    // Only one byte is dropped: CR LF LF arrives as CR LF.
    if (after_cr_ && (c == kNul || c == kLf)) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == kCr;
    data_->push_back(c);
  }
}

void TelnetFilter::AskOptions(std::string& control) {
  if (telnet_ == nullptr) return;
  send_ = &control;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
  send_ = nullptr;
}

void TelnetFilter::AskCharacterMode(std::string& control) {
  if (telnet_ == nullptr) return;
  send_ = &control;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
  send_ = nullptr;
}

void TelnetFilter::Receive(const std::uint8_t* bytes, std::size_t count, std::string& data,
                           std::string& control) {
  if (telnet_ == nullptr || count == 0) return;
  data_ = &data;
  send_ = &control;
  telnet_recv(telnet_, reinterpret_cast<const char*>(bytes), count);
  data_ = nullptr;
  send_ = nullptr;
}

void TelnetFilter::Send(const std::uint8_t* bytes, std::size_t count, std::string& out) {
  const std::size_t start = out.size();
  // Grows to the worst case, then trims to what was written: three bytes with one 0xFF grow out by
  // 6 and leave 4.
  out.resize(start + MostBytesFor(count));
  out.resize(start + Send(bytes, count, out.data() + start));
}

std::size_t TelnetFilter::Send(const std::uint8_t* bytes, std::size_t count, char* out) {
  if (telnet_ == nullptr) return 0;
  // Data needs nothing of the protocol's state but the doubling of 0xFF (this side never
  // compresses), so runs between two of them are copied whole.
  const char* at = reinterpret_cast<const char*>(bytes);
  const char* const end = at + count;
  char* to = out;
  while (at < end) {
    const void* iac = std::memchr(at, kTelnetIac, static_cast<std::size_t>(end - at));
    // The run includes the 0xFF itself, and the second copy follows it: 41 FF 42 becomes 41 FF,
    // FF, then 42.
    const char* run_end = iac != nullptr ? static_cast<const char*>(iac) + 1 : end;
    std::memcpy(to, at, static_cast<std::size_t>(run_end - at));
    to += run_end - at;
    if (iac != nullptr) *to++ = static_cast<char>(kTelnetIac);
    at = run_end;
  }
  return static_cast<std::size_t>(to - out);
}

void TelnetFilter::SendBreak(std::string& control) {
  if (telnet_ == nullptr) return;
  send_ = &control;
  // The command comes back through OnEvent, which would drop it if send_ were still null.
  telnet_iac(telnet_, TELNET_BREAK);
  send_ = nullptr;
}
