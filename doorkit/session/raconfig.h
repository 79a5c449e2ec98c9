// The RemoteAccess configuration files the kit reads, as byte images with accessors at the
// offsets RemoteAccess writes them: CONFIG.RA (its first 6331 bytes), MODEM.RA (its first
// 1159 bytes) and one 80-byte record of LIMITS.RA. Only the fields the kit uses have
// accessors; the images are never written back.
//
// Numbers are little-endian. A "String of N" is a length byte and N bytes. The free texts
// (TextFilesDir, SystemDir, ExternalChatCmd, ActivityDir) are read by their length byte
// alone, up to the end of the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doorkit/session/byte_image.h"
#include "platform/bounded_text.h"

inline constexpr std::size_t kWeekdays = 7;  // Sunday first, as the DOS date call counts

class BbsConfigImage : public ByteImage<6331> {
 public:
  // Paging hours, HH:MM, for weekday 0 (Sunday) to 6 (Saturday).
  Text PageStartTimes(std::size_t weekday) const { return Str(595 + 6 * weekday, 5); }
  void SetPageStartTimes(std::size_t weekday, std::string_view v) {
    SetStr(595 + 6 * weekday, 5, v);
  }
  Text PageEndTimes(std::size_t weekday) const { return Str(637 + 6 * weekday, 5); }
  void SetPageEndTimes(std::size_t weekday, std::string_view v) { SetStr(637 + 6 * weekday, 5, v); }

  Text TextFilesDir() const { return Str(812, 255); }
  void SetTextFilesDir(std::string_view v) { SetStr(812, 255, v); }
  Text MsgBaseDir() const { return Str(995, 60); }
  void SetMsgBaseDir(std::string_view v) { SetStr(995, 60, v); }
  Text SystemDir() const { return Str(1056, 255); }
  void SetSystemDir(std::string_view v) { SetStr(1056, 255, v); }
  Text BbsName() const { return Str(1258, 30); }
  void SetBbsName(std::string_view v) { SetStr(1258, 30, v); }
  Text SysopName() const { return Str(1374, 35); }
  void SetSysopName(std::string_view v) { SetStr(1374, 35, v); }
  Text LogFileName() const { return Str(1410, 60); }
  void SetLogFileName(std::string_view v) { SetStr(1410, 60, v); }

  bool DirectVideoOn() const { return Bool(1475); }
  void SetDirectVideoOn(bool v) { SetBool(1475, v); }
  bool SnowCheckOn() const { return Bool(1476); }
  void SetSnowCheckOn(bool v) { SetBool(1476, v); }

  std::uint8_t StatusFg() const { return U8(1524); }
  void SetStatusFg(std::uint8_t v) { SetU8(1524, v); }
  std::uint8_t StatusBg() const { return U8(1525); }
  void SetStatusBg(std::uint8_t v) { SetU8(1525, v); }
  std::uint8_t WantsChatFg() const { return U8(1528); }
  void SetWantsChatFg(std::uint8_t v) { SetU8(1528, v); }
  std::uint8_t WantsChatBg() const { return U8(1529); }
  void SetWantsChatBg(std::uint8_t v) { SetU8(1529, v); }

  // Drop files in the current directory, node activity files written.
  bool MultiLine() const { return Bool(1538); }
  void SetMultiLine(bool v) { SetBool(1538, v); }
  // Log lines without date and node tag.
  bool LogStyleShort() const { return Bool(1547); }
  void SetLogStyleShort(bool v) { SetBool(1547, v); }

  // Empty: the kit's own chat.
  Text ExternalChatCmd() const { return Str(2822, 255); }
  void SetExternalChatCmd(std::string_view v) { SetStr(2822, 255, v); }
  // Empty: the activity files go to BbsDir.
  Text ActivityDir() const { return Str(3027, 255); }
  void SetActivityDir(std::string_view v) { SetStr(3027, 255, v); }
};

class ModemConfigImage : public ByteImage<1159> {
 public:
  // Send a break when the output is purged.
  bool BreakOnPurge() const { return Bool(10); }
  void SetBreakOnPurge(bool v) { SetBool(10, v); }
};

// One record of LIMITS.RA: the limits of one security level.
class LimitsRecordImage : public ByteImage<80> {
 public:
  std::uint16_t Level() const { return U16(0); }
  void SetLevel(std::uint16_t v) { SetU16(0, v); }
  std::uint16_t MinutesPerDay() const { return U16(2); }
  void SetMinutesPerDay(std::uint16_t v) { SetU16(2, v); }
  // The value for a session at this speed: its own one for the eleven speeds RemoteAccess
  // knows (0 is a local session), else the value for any other speed.
  std::uint16_t SpeedValue(std::uint16_t baud_rate) const { return U16(SpeedValueAt(baud_rate)); }
  void SetSpeedValue(std::uint16_t baud_rate, std::uint16_t v) { SetU16(SpeedValueAt(baud_rate), v); }

  static constexpr std::size_t kOtherSpeedAt = 24;
  static constexpr std::size_t kLocalAt = 26;
  static std::size_t SpeedValueAt(std::uint16_t baud_rate);
};
