/*
 * Works out the new contents of LASTCALL.BBS in memory after one logon or logoff, and reads the
 * caller out of four kinds of drop file. The CallerFrom functions turn a drop file's bytes into a
 * LastCallEntry, which UpdateLastCalls matches against the old records or makes into a new one. No
 * file is opened or written here; a failure comes back as an empty optional with its reason.
 */
#include "doorkit/session/lastcall_update.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "doorkit/session/door32.h"
#include "doorkit/session/door_sys.h"
#include "doorkit/session/exitinfo.h"
#include "platform/visible_text.h"

namespace {

// The last fields of EXITINFO.BBS this reads end with the caller's calls at 697.
constexpr std::size_t kExitInfoNeeded = 701;

// The i-th record of the file's bytes.
LastCallImage RecordAt(std::string_view bytes, std::size_t i) {
  return LastCallImage::Of(bytes.substr(i * kLastCallBytes, kLastCallBytes));
}

LastCallImage NewRecord(const LastCallEntry& entry, std::int32_t calls) {
  LastCallImage record;
  record.SetNode(entry.node);
  record.SetName(entry.name);
  record.SetListed(entry.listed.empty() ? entry.name : entry.listed);
  record.SetLocation(entry.location);
  record.SetSpeed(entry.speed);
  record.SetCalls(calls);
  return record;
}

// The entry must already be through Harmless, as new records store names in that form; the match
// is exact, case included.
bool SameCaller(const LastCallImage& record, const LastCallEntry& entry) {
  return record.Node() == entry.node && record.Name().view() == entry.name;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string Cut(std::string_view text, std::size_t width) { return std::string(Trimmed(text).substr(0, width)); }

// A text from outside as the record keeps it: doors write these fields through their text
// device, where ^K X hangs up, ^A waits for Enter and ESC starts a sequence, so every control
// byte is stored in its visible form ("^K"), and only whole forms fit into the field.
std::string Harmless(std::string_view text, std::size_t width) {
  std::string kept;
  for (const char c : text) {
    const std::string piece = VisibleControlBytes(std::string_view(&c, 1));
    // Stops at the first piece that does not fit: with 34 of 35 characters kept, a "^K" needs two,
    // so it and everything after it are left out.
    if (kept.size() + piece.size() > width) break;
    kept += piece;
  }
  return kept;
}

LastCallEntry Harmless(const LastCallEntry& entry) {
  LastCallEntry kept = entry;
  kept.name = Harmless(entry.name, kLastCallNameWidth);
  kept.listed = Harmless(entry.listed, kLastCallNameWidth);
  kept.location = Harmless(entry.location, kLastCallLocationWidth);
  return kept;
}

}  // namespace

LastCallUpdate UpdateLastCalls(std::string_view file, const LastCallEntry& given, LastCallEvent event,
                               std::string_view time_of_day, std::size_t keep) {
  // Matching and storing both use this converted copy. The length checks below use the given
  // texts, because the copy is already cut and would always pass.
  const LastCallEntry entry = Harmless(given);
  if (file.size() % kLastCallBytes != 0)
    return {std::nullopt, "LASTCALL.BBS is " + std::to_string(file.size()) +
                              " bytes, not whole records of 118: it is left as it is"};
  if (given.name.empty()) return {std::nullopt, "no caller's name"};
  if (given.name.size() > kLastCallNameWidth || given.listed.size() > kLastCallNameWidth)
    return {std::nullopt, "the name is longer than the record's 35 characters"};
  if (given.location.size() > kLastCallLocationWidth)
    return {std::nullopt, "the location is longer than the record's 25 characters"};
  if (time_of_day.size() > kLastCallTimeWidth) return {std::nullopt, "the time of day is not HH:MM"};

  std::string bytes(file);
  const std::size_t count = bytes.size() / kLastCallBytes;
  bool completed = false;
  if (event == LastCallEvent::kLogoff) {
    // Runs from the newest record back and stops at the first match, so an older open record of
    // the same caller is left alone.
    for (std::size_t i = count; i-- > 0 && !completed;) {
      LastCallImage record = RecordAt(bytes, i);
      if (SameCaller(record, entry) && record.LogoffTime().empty()) {
        record.SetLogoffTime(time_of_day);
        bytes.replace(i * kLastCallBytes, kLastCallBytes, record.Bytes());
        completed = true;
      }
    }
  }
  if (!completed) {
    // Starts at 1 for this call: three earlier records of the name, on whatever node, give 4.
    std::int32_t calls = 1;
    if (entry.calls) {
      calls = *entry.calls;
    } else {
      for (std::size_t i = 0; i < count; ++i)
        if (RecordAt(bytes, i).Name().view() == entry.name) ++calls;
    }
    LastCallImage record = NewRecord(entry, calls);
    if (event == LastCallEvent::kLogon) {
      record.SetLogonTime(time_of_day);
    } else {
      record.SetLogoffTime(time_of_day);
    }
    bytes += record.Bytes();
  }
  const std::size_t records = bytes.size() / kLastCallBytes;
  // New records go at the end, so the oldest are at the front: 12 records with a keep of 10 lose
  // the first 236 bytes. A keep of 0 sets no limit.
  if (keep > 0 && records > keep) bytes.erase(0, (records - keep) * kLastCallBytes);
  return {bytes, {}};
}

LastCallCaller CallerFromDoor32(std::string_view bytes) {
  const Door32Result door32 = ParseDoor32(bytes);
  if (!door32.caller) return {std::nullopt, door32.problem};
  const Door32Caller& c = *door32.caller;
  LastCallEntry entry;
  entry.node = c.node;
  // Name and handle stand in for each other when one is empty; the name is what later matches a
  // logoff to its logon.
  entry.name = c.real_name.empty() ? c.handle_name : c.real_name;
  entry.listed = c.handle_name.empty() ? entry.name : c.handle_name;
  const std::uint32_t speed = c.speed != 0 ? c.speed : kDoor32RemoteSpeed;
  // A local session gets 0 whatever speed was read. Other speeds are capped, as 115200 would
  // otherwise wrap to 49664.
  entry.speed = c.comm == Door32Comm::kLocal ? 0 : static_cast<std::uint16_t>(std::min<std::uint32_t>(speed, 0xFFFF));
  return {entry, {}};
}

LastCallCaller CallerFromDoorSys(std::string_view bytes) {
  const DoorSysResult door_sys = ParseDoorSys(bytes);
  if (!door_sys.caller) return {std::nullopt, door_sys.problem};
  const DoorSysCaller& c = *door_sys.caller;
  LastCallEntry entry;
  entry.node = c.node;
  entry.name = c.name.empty() ? c.alias : c.name;
  entry.listed = c.alias.empty() ? entry.name : c.alias;
  entry.location = c.location;
  entry.speed = static_cast<std::uint16_t>(std::min<std::uint32_t>(c.speed, 0xFFFF));
  return {entry, {}};
}

LastCallCaller CallerFromDorInfo(std::string_view bytes) {
  std::array<std::string, 13> lines;
  std::size_t n = 1;
  for (std::size_t i = 0; i < bytes.size() && n < lines.size(); ++i) {
    const char c = bytes[i];
    if (c == 0x1A) break;
    if (c == '\r' || c == '\n') {
      // CR LF counts as one line end, or the later lines would shift; a lone CR or LF also ends a
      // line.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ++n;
    } else if (lines[n].size() < 255) {
      lines[n] += c;
    }
  }
  LastCallEntry entry;
  // With both parts empty only the joining space is left, which Cut trims away, so the check below
  // catches it.
  entry.name = Cut(std::string(Trimmed(lines[7])) + " " + std::string(Trimmed(lines[8])), kLastCallNameWidth);
  if (entry.name.empty()) return {std::nullopt, "DORINFO1.DEF names no caller (lines 7 and 8)"};
  entry.listed = entry.name;
  entry.location = Cut(lines[9], kLastCallLocationWidth);
  // Line 5: the speed, then anything ("2400 BAUD,N,8,1"); 0 is a logon at the board.
  const std::string_view speed = Trimmed(lines[5]);
  std::uint32_t value = 0;
  // Stops at the first non-digit, so "2400 BAUD" gives 2400; without a leading digit the value
  // stays 0.
  std::from_chars(speed.data(), speed.data() + speed.size(), value);
  entry.speed = static_cast<std::uint16_t>(std::min<std::uint32_t>(value, 0xFFFF));
  return {entry, {}};
}

LastCallCaller CallerFromExitInfo(std::string_view bytes) {
  if (bytes.size() < kExitInfoNeeded) return {std::nullopt, "EXITINFO.BBS is too short to name a caller"};
  ExitInfoImage record;
  // Takes no more than the image holds; the tail of a longer file is ignored.
  std::copy_n(bytes.begin(), std::min(bytes.size(), ExitInfoImage::kSize), record.data());
  LastCallEntry entry;
  entry.name = Cut(record.UserName().view(), kLastCallNameWidth);
  if (entry.name.empty()) return {std::nullopt, "EXITINFO.BBS names no caller"};
  entry.listed = Cut(record.UserHandle().view(), kLastCallNameWidth);
  if (entry.listed.empty()) entry.listed = entry.name;
  entry.location = Cut(record.UserLocation().view(), kLastCallLocationWidth);
  entry.speed = record.BaudRate();
  // With this set, UpdateLastCalls takes the number as it is and does not count records.
  entry.calls = record.TimesCalled();
  return {entry, {}};
}
