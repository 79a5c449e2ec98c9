#include "doorkit/console/emsi_chat_handshake.h"

#include <string>
#include <string_view>

#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/door_input.h"
#include "doorkit/terminal/fossil.h"
#include "platform/clock.h"

namespace {

constexpr std::size_t kBufferRoom = 15;

// The answer so far: upper-cased, its first 15 characters kept, and whatever comes before a
// frame's first "*" dropped.
void Take(std::string& buffer, std::uint8_t byte) {
  if (buffer.size() < kBufferRoom) buffer.push_back(static_cast<char>(UpCase437(byte)));
  const std::size_t star = buffer.find('*');
  buffer.erase(0, star == std::string::npos ? buffer.size() : star);
}

// On both screens, as the door output would show it, but without the output's poll of the
// keyboards afterwards: that poll would take the first bytes of a quick answer as keys.
void SendFrame(std::string_view frame) {
  SendRemote(frame);
  TextWrite(Session().SavedOutput, frame);
}

}  // namespace

// The line is read directly, as the terminal's answer is no key; the wait is bounded (three
// times ten seconds) and sleeps until a byte or the next tick.
bool EmsiChatHandshake(bool start) {
  DoorWrite(":\b \b");
  int tries = 0;
  std::string buffer;
  bool send = true;
  std::uint32_t sent_at = 0;
  for (;;) {
    if (send) {
      SendFrame(start ? kEmsiChatStart : kEmsiChatEnd);
      sent_at = BiosTicks();
      send = false;
    }
    if (RemoteCharReady()) {
      Take(buffer, ReadRemoteChar());
      if (buffer == kEmsiAck) return true;
    } else if (!CarrierDetect()) {
      return false;
    } else {
      TimeSlice();
    }
    const std::uint32_t now = BiosTicks();
    if (now - sent_at > kEmsiAnswerTicks || now < sent_at || buffer == kEmsiNak) {
      buffer.clear();
      if (++tries >= kEmsiTries) return false;
      send = true;
    }
  }
}
