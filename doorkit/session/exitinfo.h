// ExitInfoImage: the 2363 bytes of RemoteAccess's EXITINFO.BBS, the caller record the BBS
// hands to a door and takes back afterwards. Only the fields the kit uses have accessors;
// every other byte is carried through untouched, so the BBS gets back what it wrote.
//
// Numbers are little-endian. A "String of N" is a length byte and N bytes. The three free
// texts (LastCallerName, UserComment, RemoteSoftware) are read by their length byte alone,
// cut to the room up to the next field the kit uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doorkit/session/byte_image.h"
#include "platform/bounded_text.h"

// Bits of UserAttr and UserAttr2 that the kit itself acts on.
inline constexpr std::uint8_t kUserAttrClearScreen = 0x02;  // UserAttr bit 1
inline constexpr std::uint8_t kUserAttrAnsi = 0x08;         // UserAttr bit 3
inline constexpr std::uint8_t kUserAttr2Avatar = 0x02;      // UserAttr2 bit 1

class ExitInfoImage : public ByteImage<2363> {
 public:
  std::uint16_t BaudRate() const { return U16(0); }  // 0 = local session
  void SetBaudRate(std::uint16_t v) { SetU16(0, v); }
  std::int32_t TotalCalls() const { return I32(2); }
  void SetTotalCalls(std::int32_t v) { SetI32(2, v); }
  Text LastCallerName() const { return Str(6, 234); }  // room: bytes 6-240
  void SetLastCallerName(std::string_view v) { SetStr(6, 234, v); }

  Text UserName() const { return Str(241, 35); }
  void SetUserName(std::string_view v) { SetStr(241, 35, v); }
  Text UserLocation() const { return Str(277, 25); }
  void SetUserLocation(std::string_view v) { SetStr(277, 25, v); }
  Text AddressLine1() const { return Str(354, 50); }
  void SetAddressLine1(std::string_view v) { SetStr(354, 50, v); }
  Text AddressLine2() const { return Str(405, 50); }
  void SetAddressLine2(std::string_view v) { SetStr(405, 50, v); }
  Text AddressLine3() const { return Str(456, 50); }
  void SetAddressLine3(std::string_view v) { SetStr(456, 50, v); }
  Text UserHandle() const { return Str(507, 35); }
  void SetUserHandle(std::string_view v) { SetStr(507, 35, v); }
  Text UserComment() const { return Str(543, 84); }  // room: bytes 543-627
  void SetUserComment(std::string_view v) { SetStr(543, 84, v); }
  Text DataPhone() const { return Str(628, 15); }
  void SetDataPhone(std::string_view v) { SetStr(628, 15, v); }
  Text VoicePhone() const { return Str(644, 15); }
  void SetVoicePhone(std::string_view v) { SetStr(644, 15, v); }
  Text LastCallTime() const { return Str(660, 5); }  // HH:MM
  void SetLastCallTime(std::string_view v) { SetStr(660, 5, v); }
  Text LastCallDate() const { return Str(666, 8); }  // MM-DD-YY
  void SetLastCallDate(std::string_view v) { SetStr(666, 8, v); }

  std::uint8_t UserAttr() const { return U8(675); }
  void SetUserAttr(std::uint8_t v) { SetU8(675, v); }
  std::uint8_t UserAttr2() const { return U8(676); }
  void SetUserAttr2(std::uint8_t v) { SetU8(676, v); }
  // Flag sets A to D (set 0 to 3), one byte each, bit 0 first.
  std::uint8_t UserFlags(std::size_t set) const { return U8(677 + set); }
  void SetUserFlags(std::size_t set, std::uint8_t v) { SetU8(677 + set, v); }

  std::int32_t NetmailCredit() const { return I32(681); }
  void SetNetmailCredit(std::int32_t v) { SetI32(681, v); }
  std::uint16_t MsgsPosted() const { return U16(689); }
  void SetMsgsPosted(std::uint16_t v) { SetU16(689, v); }
  std::uint16_t Security() const { return U16(691); }
  void SetSecurity(std::uint16_t v) { SetU16(691, v); }
  std::int32_t HighRead() const { return I32(693); }
  void SetHighRead(std::int32_t v) { SetI32(693, v); }
  std::int32_t TimesCalled() const { return I32(697); }
  void SetTimesCalled(std::int32_t v) { SetI32(697, v); }
  std::int32_t UploadCount() const { return I32(701); }
  void SetUploadCount(std::int32_t v) { SetI32(701, v); }
  std::int32_t DownloadCount() const { return I32(705); }
  void SetDownloadCount(std::int32_t v) { SetI32(705, v); }
  std::int32_t UploadKb() const { return I32(709); }
  void SetUploadKb(std::int32_t v) { SetI32(709, v); }
  std::int32_t DownloadKb() const { return I32(713); }
  void SetDownloadKb(std::int32_t v) { SetI32(713, v); }
  std::int16_t MinutesUsed() const { return I16(721); }
  void SetMinutesUsed(std::int16_t v) { SetI16(721, v); }
  std::uint16_t ScreenLength() const { return U16(723); }
  void SetScreenLength(std::uint16_t v) { SetU16(723, v); }
  std::uint16_t UserGroup() const { return U16(726); }
  void SetUserGroup(std::uint16_t v) { SetU16(726, v); }

  Text FirstCallDate() const { return Str(1128, 8); }
  void SetFirstCallDate(std::string_view v) { SetStr(1128, 8, v); }
  Text BirthDate() const { return Str(1137, 8); }
  void SetBirthDate(std::string_view v) { SetStr(1137, 8, v); }
  Text ExtraDate() const { return Str(1146, 8); }
  void SetExtraDate(std::string_view v) { SetStr(1146, 8, v); }
  std::uint8_t LanguageNo() const { return U8(1156); }  // LANGUAGE.RA record, from 1
  void SetLanguageNo(std::uint8_t v) { SetU8(1156, v); }
  std::uint8_t DateFormat() const { return U8(1157); }
  void SetDateFormat(std::uint8_t v) { SetU8(1157, v); }
  Text ForwardName() const { return Str(1158, 35); }
  void SetForwardName(std::string_view v) { SetStr(1158, 35, v); }
  std::uint16_t MsgArea() const { return U16(1194); }
  void SetMsgArea(std::uint16_t v) { SetU16(1194, v); }
  std::uint16_t FileArea() const { return U16(1196); }
  void SetFileArea(std::uint16_t v) { SetU16(1196, v); }
  std::uint8_t PersonalCode() const { return U8(1202); }
  void SetPersonalCode(std::uint8_t v) { SetU8(1202, v); }

  std::uint8_t EventStatus() const { return U8(1257); }  // 1 = a next event is scheduled
  void SetEventStatus(std::uint8_t v) { SetU8(1257, v); }
  Text EventTime() const { return Str(1258, 5); }
  void SetEventTime(std::string_view v) { SetStr(1258, 5, v); }
  std::uint8_t EventErrorlevel() const { return U8(1264); }
  void SetEventErrorlevel(std::uint8_t v) { SetU8(1264, v); }

  std::uint16_t TimeLeft() const { return U16(1293); }  // minutes
  void SetTimeLeft(std::uint16_t v) { SetU16(1293, v); }
  std::int16_t UserRecordNo() const { return I16(1299); }
  void SetUserRecordNo(std::int16_t v) { SetI16(1299, v); }
  std::uint16_t ExtraCount() const { return U16(1303); }
  void SetExtraCount(std::uint16_t v) { SetU16(1303, v); }
  std::uint16_t SpeedLimit() const { return U16(1305); }
  void SetSpeedLimit(std::uint16_t v) { SetU16(1305, v); }
  Text TimeOfCreation() const { return Str(1307, 5); }  // HH:MM of the last write-back
  void SetTimeOfCreation(std::string_view v) { SetStr(1307, 5, v); }
  bool WantsChat() const { return Bool(1317); }
  void SetWantsChat(bool v) { SetBool(1317, v); }

  bool SysopNext() const { return Bool(1972); }
  void SetSysopNext(bool v) { SetBool(1972, v); }
  bool IemsiSession() const { return Bool(1973); }
  void SetIemsiSession(bool v) { SetBool(1973, v); }
  Text RemoteCapabilities() const { return Str(2056, 40); }
  void SetRemoteCapabilities(std::string_view v) { SetStr(2056, 40, v); }
  Text RemoteRequests() const { return Str(2097, 40); }
  void SetRemoteRequests(std::string_view v) { SetStr(2097, 40, v); }
  Text RemoteSoftware() const { return Str(2138, 124); }  // room: bytes 2138-2262
  void SetRemoteSoftware(std::string_view v) { SetStr(2138, 124, v); }
  std::uint8_t StatusPage() const { return U8(2263); }
  void SetStatusPage(std::uint8_t v) { SetU8(2263, v); }
};
