/*
 * Checks how logons and logoffs change the bytes of LASTCALL.BBS, and how a caller is read from
 * four kinds of drop file. UpdateLastCalls works on a string and returns either the new bytes or
 * an error, so the tests feed the result of one call into the next. A logon appends a record of
 * 118 bytes, and the logoff looks for that record to complete it. The drop file readers likewise
 * give an entry or an error.
 */
#include "doorkit/session/lastcall_update.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/session/door32.h"
#include "doorkit/session/exitinfo.h"
#include "testing/clean_state_test.h"

namespace {

// Leaves the number of calls unset, so the update has to count them from the file.
LastCallEntry Caller(const std::string& name, std::uint8_t node = 1) {
  LastCallEntry e;
  e.node = node;
  e.name = name;
  e.listed = name;
  e.location = "Bergen";
  e.speed = 2400;
  return e;
}

// Reads a length byte and the characters after it. Field 37 of record 1 has its length at 118 + 37
// = 155 and its text from 156. The cast keeps a length above 127 from turning negative.
std::string Str(const std::string& bytes, std::size_t record, std::size_t at) {
  const std::size_t base = record * kLastCallBytes + at;
  return bytes.substr(base + 1, static_cast<std::uint8_t>(bytes[base]));
}
int Calls(const std::string& bytes, std::size_t record) {
  const std::size_t at = record * kLastCallBytes + 101;
  int v = 0;
  // Puts the lowest byte first. Without the cast a byte of 80h or more would be sign-extended and
  // spoil the higher bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}

std::string After(std::string file, const LastCallEntry& e, LastCallEvent event, const char* time,
                  std::size_t keep = 100) {
  const LastCallUpdate u = UpdateLastCalls(file, e, event, time, keep);
  EXPECT_TRUE(u.bytes) << u.error;
  // After a failure the old file is handed on, so the calls that follow still have records to work
  // with.
  return u.bytes.value_or(file);
}

using LastCallUpdateTest = CleanStateTest;

TEST_F(LastCallUpdateTest, LogonAppendsAndLogoffCompletesThatCallersOpenRecord) {
  std::string file = After("", Caller("Anna Berg"), LastCallEvent::kLogon, "21:04");
  file = After(file, Caller("Anna Berg", 2), LastCallEvent::kLogon, "21:10");  // same name, node 2
  file = After(file, Caller("Ole Hansen"), LastCallEvent::kLogon, "21:12");
  // Name and node must both match. By name alone the newer record of node 2 could be closed
  // instead.
  file = After(file, Caller("Anna Berg"), LastCallEvent::kLogoff, "21:30");
  ASSERT_EQ(file.size(), 3 * kLastCallBytes);
  EXPECT_EQ(Str(file, 0, 37), "Anna Berg");
  EXPECT_EQ(Str(file, 0, 73), "Bergen");
  EXPECT_EQ(Str(file, 0, 105), "21:04");
  EXPECT_EQ(Str(file, 0, 111), "21:30");
  EXPECT_EQ(Str(file, 1, 111), "");  // node 2's call is still on
  EXPECT_EQ(Str(file, 2, 105), "21:12");
  // 2400 is 0960h and is stored low byte first, so 60h comes at 99 and 09h at 100.
  EXPECT_EQ(static_cast<std::uint8_t>(file[99]), 0x60);  // 2400
  EXPECT_EQ(Calls(file, 0), 1);
  EXPECT_EQ(Calls(file, 1), 2);  // the calls of that name the file knows, and this one

  // A board without a logon event: the logoff writes the whole record.
  file = After(file, Caller("Ole Hansen", 3), LastCallEvent::kLogoff, "22:00");
  // Ole Hansen's open record belongs to node 1, so the logoff on node 3 does not complete it and
  // adds a fourth record without a logon time.
  ASSERT_EQ(file.size(), 4 * kLastCallBytes);
  EXPECT_EQ(Str(file, 3, 105), "");
  EXPECT_EQ(Str(file, 3, 111), "22:00");
}

TEST_F(LastCallUpdateTest, KeepsTheNewestRecordsOnly) {
  std::string file;
  // Seven logons with room for five push out callers 0 and 1. The times are all equal, so age goes
  // by place in the file, oldest first.
  for (int i = 0; i < 7; ++i) file = After(file, Caller("Caller " + std::to_string(i)), LastCallEvent::kLogon, "10:00", 5);
  ASSERT_EQ(file.size(), 5 * kLastCallBytes);
  EXPECT_EQ(Str(file, 0, 37), "Caller 2");
  EXPECT_EQ(Str(file, 4, 37), "Caller 6");
}

// Callers choose their handles: what acts in a door's text device (^K X hangs up, ^A waits
// for Enter, ^W pauses, ESC starts a sequence) is stored in its visible form.
TEST_F(LastCallUpdateTest, ControlBytesInNamesAndPlacesAreStoredVisibly) {
  // A control byte becomes ^ and the byte with bit 40h flipped: 0Bh gives 4Bh, K, and 7Fh gives
  // 3Fh, the question mark. A pair is never split: 34 letters and ^K would need 36 of 35 places,
  // so the pair is left out.
  const struct {
    const char* name;
    std::string given, stored;
    std::size_t width;
  } cases[] = {
      {"hang-up, wait and pause", "Bob\x0BX\x01\x17", "Bob^KX^A^W", 35},
      {"an escape sequence", "\x1B[2J\x1B[31mEve", "^[[2J^[[31mEve", 35},
      {"a plain name", "Anna Berg", "Anna Berg", 35},
      {"a pair that would not fit whole", std::string(34, 'n') + "\x0B", std::string(34, 'n'), 35},
      {"a place", "Oslo\x07\x7F", "Oslo^G^?", 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LastCallEntry e = Caller("Anna Berg");
    // The width also tells which field is tested: 35 for the two names, 25 for the location.
    if (c.width == 35) e.name = e.listed = c.given;
    else e.location = c.given;
    const std::string file = After("", e, LastCallEvent::kLogon, "21:04");
    if (c.width == 35) {
      EXPECT_EQ(Str(file, 0, 1), c.stored);
      EXPECT_EQ(Str(file, 0, 37), c.stored);
    } else {
      EXPECT_EQ(Str(file, 0, 73), c.stored);
    }
  }
  // The logoff finds the record of the same name as it was stored.
  LastCallEntry bob = Caller("Bob\x0BX");
  std::string file = After("", bob, LastCallEvent::kLogon, "21:04");
  file = After(file, bob, LastCallEvent::kLogoff, "21:30");
  // Still one record: the logoff completed it and did not append another.
  ASSERT_EQ(file.size(), kLastCallBytes);
  EXPECT_EQ(Str(file, 0, 111), "21:30");
}

TEST_F(LastCallUpdateTest, BrokenFilesAndTooLongTextsChangeNothing) {
  const std::string whole = After("", Caller("Anna Berg"), LastCallEvent::kLogon, "21:04");
  // One character over the limit as given, which is refused. A name that grows too long only
  // through its visible form is shortened instead.
  LastCallEntry long_name = Caller(std::string(36, 'n'));
  LastCallEntry long_place = Caller("Anna");
  long_place.location = std::string(26, 'p');
  const struct {
    std::string file;
    LastCallEntry entry;
    std::string error;
  } cases[] = {
      {whole + "x", Caller("Ole"), "LASTCALL.BBS is 119 bytes, not whole records of 118: it is left as it is"},
      {whole.substr(0, 100), Caller("Ole"), "LASTCALL.BBS is 100 bytes, not whole records of 118: it is left as it is"},
      {whole, long_name, "the name is longer than the record's 35 characters"},
      {whole, long_place, "the location is longer than the record's 25 characters"},
      {whole, Caller(""), "no caller's name"},
  };
  for (const auto& c : cases) {
    const LastCallUpdate u = UpdateLastCalls(c.file, c.entry, LastCallEvent::kLogon, "21:05", 100);
    // With no bytes returned there is nothing to write over the old file.
    EXPECT_FALSE(u.bytes);
    EXPECT_EQ(u.error, c.error);
  }
}

using LastCallCallerTest = CleanStateTest;

TEST_F(LastCallCallerTest, FromEachDropFile) {
  // The third line gives speed 0, but the first line, 2, means telnet, so the remote speed stands
  // in. The 0 on the first line of the next case means local and keeps speed 0; that file also
  // shows that the lines after the name may be missing.
  const auto door32 = CallerFromDoor32("2\r\n5\r\n0\r\nTalisman\r\n3\r\nAnna Berg\r\nNightOwl\r\n20\r\n60\r\n1\r\n4\r\n");
  ASSERT_TRUE(door32.entry) << door32.error;
  EXPECT_EQ(door32.entry->name, "Anna Berg");
  EXPECT_EQ(door32.entry->listed, "NightOwl");
  EXPECT_EQ(door32.entry->node, 4);
  EXPECT_EQ(door32.entry->speed, kDoor32RemoteSpeed);  // a telnet caller without a speed is no local one
  EXPECT_EQ(CallerFromDoor32("0\r\n0\r\n0\r\nX\r\n1\r\nSysop\r\n").entry->speed, 0);

  std::string door_sys = "COM0:\r\n2400\r\n8\r\n7\r\n2400\r\nY\r\nY\r\nY\r\nY\r\nPer Olsen\r\nTromso\r\n";
  for (int line = 12; line <= 35; ++line) door_sys += "\r\n";
  door_sys += "Nordlys\r\n";
  const auto doorsys = CallerFromDoorSys(door_sys);
  ASSERT_TRUE(doorsys.entry) << doorsys.error;
  EXPECT_EQ(doorsys.entry->name, "Per Olsen");
  EXPECT_EQ(doorsys.entry->listed, "Nordlys");
  EXPECT_EQ(doorsys.entry->location, "Tromso");
  EXPECT_EQ(doorsys.entry->node, 7);
  EXPECT_EQ(doorsys.entry->speed, 2400);
  EXPECT_FALSE(CallerFromDoorSys("COM1:\r\n").entry);

  // First and last name are trimmed and joined, and the speed is the number before BAUD. The 30
  // letters of the place are cut to 25, a length UpdateLastCalls accepts. Lines ending in a bare
  // line feed are read as well.
  const auto dorinfo = CallerFromDorInfo("BBS\nSy\nSop\nCOM1\n14400 BAUD,N,8,1\n0\n Ole \nHansen\n" +
                                         std::string(30, 'L') + "\n1\n10\n30\n");
  ASSERT_TRUE(dorinfo.entry) << dorinfo.error;
  EXPECT_EQ(dorinfo.entry->name, "Ole Hansen");
  EXPECT_EQ(dorinfo.entry->location, std::string(25, 'L'));
  EXPECT_EQ(dorinfo.entry->speed, 14400);
  EXPECT_FALSE(CallerFromDorInfo("BBS\r\n").entry);

  ExitInfoImage exitinfo;
  exitinfo.SetUserName("Kari Nordmann");
  exitinfo.SetUserLocation("Oslo");
  exitinfo.SetBaudRate(9600);
  exitinfo.SetTimesCalled(77);
  // The record is passed as its raw bytes, as if read from a file. It has no separate handle here,
  // so the listed name is the user name, and it brings its own count of calls.
  const auto ra = CallerFromExitInfo(std::string(reinterpret_cast<const char*>(exitinfo.data()), exitinfo.kSize));
  ASSERT_TRUE(ra.entry) << ra.error;
  EXPECT_EQ(ra.entry->listed, "Kari Nordmann");
  EXPECT_EQ(ra.entry->calls, 77);
  EXPECT_EQ(ra.entry->speed, 9600);
  EXPECT_FALSE(CallerFromExitInfo(std::string(600, '\0')).entry);
}

}  // namespace
