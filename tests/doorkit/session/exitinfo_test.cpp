/*
 * Checks the EXITINFO.BBS record at two levels. The first tests drive ExitInfoImage through tables
 * of offsets, setting raw bytes and reading them through the accessors, then the reverse, and look
 * at the whole image for stray writes. The later ones run ReadExitInfo and WriteExitInfo on real
 * files in a temporary directory, where the session record carries the data from the read to the
 * write. Operations that may end the program run inside RunAsProgram, which reports how they
 * ended, while the fixture captures standard output and fixes the clock.
 */
#include "doorkit/session/exitinfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "doorkit/session/exitinfo_file.h"
#include "doorkit/session/session.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/runtime.h"
#include "support/temp_dir.h"
#include "testing/clean_state_test.h"
#include "testing/test_clock.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- The image's fields at their offsets ------------------------------------------------

enum class Kind { kU8, kU16, kI16, kI32, kBool };

// Values pass through std::int64_t, wide enough for both the unsigned 16-bit and the signed 32-bit
// fields, so one loop can test fields of different types. The offset counts from the first byte of
// the image.
struct NumberField {
  const char* name;
  std::size_t offset;
  Kind kind;
  std::function<std::int64_t(const ExitInfoImage&)> get;
  std::function<void(ExitInfoImage&, std::int64_t)> set;
};

// clang-format off
#define NUMBER_FIELD(name, offset, kind, type)                                   \
  NumberField{#name, offset, kind,                                               \
              [](const ExitInfoImage& r) { return std::int64_t{r.name()}; },     \
              [](ExitInfoImage& r, std::int64_t v) { r.Set##name(static_cast<type>(v)); }}
// clang-format on

const std::vector<NumberField>& NumberFields() {
  // The macro builds both accessor names from one word, so UserFlags, which also takes an index,
  // is written out by hand. Index 0 is at 677 and index 3 at 680, one byte per index.
  static const std::vector<NumberField> fields = {
      NUMBER_FIELD(BaudRate, 0, Kind::kU16, std::uint16_t),
      NUMBER_FIELD(TotalCalls, 2, Kind::kI32, std::int32_t),
      NUMBER_FIELD(UserAttr, 675, Kind::kU8, std::uint8_t),
      NUMBER_FIELD(UserAttr2, 676, Kind::kU8, std::uint8_t),
      NUMBER_FIELD(NetmailCredit, 681, Kind::kI32, std::int32_t),
      NUMBER_FIELD(MsgsPosted, 689, Kind::kU16, std::uint16_t),
      NUMBER_FIELD(Security, 691, Kind::kU16, std::uint16_t),
      NUMBER_FIELD(HighRead, 693, Kind::kI32, std::int32_t),
      NUMBER_FIELD(TimesCalled, 697, Kind::kI32, std::int32_t),
      NUMBER_FIELD(UploadCount, 701, Kind::kI32, std::int32_t),
      NUMBER_FIELD(DownloadCount, 705, Kind::kI32, std::int32_t),
      NUMBER_FIELD(UploadKb, 709, Kind::kI32, std::int32_t),
      NUMBER_FIELD(DownloadKb, 713, Kind::kI32, std::int32_t),
      NUMBER_FIELD(MinutesUsed, 721, Kind::kI16, std::int16_t),
      NUMBER_FIELD(ScreenLength, 723, Kind::kU16, std::uint16_t),
      NUMBER_FIELD(UserGroup, 726, Kind::kU16, std::uint16_t),
      NUMBER_FIELD(LanguageNo, 1156, Kind::kU8, std::uint8_t),
      NUMBER_FIELD(DateFormat, 1157, Kind::kU8, std::uint8_t),
      NUMBER_FIELD(MsgArea, 1194, Kind::kU16, std::uint16_t),
      NUMBER_FIELD(FileArea, 1196, Kind::kU16, std::uint16_t),
      NUMBER_FIELD(PersonalCode, 1202, Kind::kU8, std::uint8_t),
      NUMBER_FIELD(EventStatus, 1257, Kind::kU8, std::uint8_t),
      NUMBER_FIELD(EventErrorlevel, 1264, Kind::kU8, std::uint8_t),
      NUMBER_FIELD(TimeLeft, 1293, Kind::kU16, std::uint16_t),
      NUMBER_FIELD(UserRecordNo, 1299, Kind::kI16, std::int16_t),
      NUMBER_FIELD(ExtraCount, 1303, Kind::kU16, std::uint16_t),
      NUMBER_FIELD(SpeedLimit, 1305, Kind::kU16, std::uint16_t),
      NUMBER_FIELD(WantsChat, 1317, Kind::kBool, bool),
      NUMBER_FIELD(SysopNext, 1972, Kind::kBool, bool),
      NUMBER_FIELD(IemsiSession, 1973, Kind::kBool, bool),
      NUMBER_FIELD(StatusPage, 2263, Kind::kU8, std::uint8_t),
      {"UserFlags A", 677, Kind::kU8,
       [](const ExitInfoImage& r) { return std::int64_t{r.UserFlags(0)}; },
       [](ExitInfoImage& r, std::int64_t v) { r.SetUserFlags(0, static_cast<std::uint8_t>(v)); }},
      {"UserFlags D", 680, Kind::kU8,
       [](const ExitInfoImage& r) { return std::int64_t{r.UserFlags(3)}; },
       [](ExitInfoImage& r, std::int64_t v) { r.SetUserFlags(3, static_cast<std::uint8_t>(v)); }},
  };
  return fields;
}

// kU8 and kBool take the default of one byte. A new wider kind needs its own case here, or the
// test would check too few bytes.
std::size_t WidthOf(Kind kind) {
  switch (kind) {
    case Kind::kU16:
    case Kind::kI16:
      return 2;
    case Kind::kI32:
      return 4;
    default:
      return 1;
  }
}

// The value the bytes 81h 92h A3h B4h (as many as the field is wide) stand for.
std::int64_t PatternValue(Kind kind) {
  // The low byte comes first, so 81h 92h reads as 9281h, or 37505. As a signed number that is
  // 37505 - 65536 = -28031, which is -6D7Fh. Each pattern byte has its top bit set, so a wrong
  // sign shows: 81h read as signed would be -127, not 129. For kBool the byte 81h is simply not
  // zero, hence 1.
  switch (kind) {
    case Kind::kU8:
      return 0x81;
    case Kind::kU16:
      return 0x9281;
    case Kind::kI16:
      return -0x6D7F;  // 9281h as signed
    case Kind::kI32:
      return -0x4B5C6D7F;  // B4A39281h as signed
    case Kind::kBool:
      return 1;
  }
  // Reached only by a value outside the enumeration, since each kind returns above.
  return 0;
}

// A value to store and the bytes it must become.
std::pair<std::int64_t, Bytes> StoredValue(Kind kind) {
  // The stored bytes differ from the read pattern, so a setter that does nothing is caught.
  // Negative values are in two's complement: -12345678h is EDCBA988h, stored from the low end as
  // 88 A9 CB ED.
  switch (kind) {
    case Kind::kU8:
      return {0x7E, {0x7E}};
    case Kind::kU16:
      return {0xBEEF, {0xEF, 0xBE}};
    case Kind::kI16:
      return {-2, {0xFE, 0xFF}};
    case Kind::kI32:
      return {-0x12345678, {0x88, 0xA9, 0xCB, 0xED}};
    case Kind::kBool:
      return {1, {0x01}};
  }
  return {};
}

using ExitInfoImageTest = CleanStateTest;

TEST_F(ExitInfoImageTest, NumberFieldsSitAtTheirOffsetsLittleEndian) {
  for (const NumberField& field : NumberFields()) {
    SCOPED_TRACE(field.name);
    const std::size_t width = WidthOf(field.kind);
    ExitInfoImage rec;
    // A known filler in the whole image lets the loop below notice a setter that touches a
    // neighbour.
    std::fill_n(rec.data(), ExitInfoImage::kSize, std::uint8_t{0x5A});
    const std::uint8_t pattern[] = {0x81, 0x92, 0xA3, 0xB4};
    // Only as many pattern bytes as the field is wide go in; the filler after them exposes a
    // getter that reads too far.
    std::copy_n(pattern, width, rec.data() + field.offset);
    EXPECT_EQ(field.get(rec), PatternValue(field.kind));

    const auto [value, bytes] = StoredValue(field.kind);
    field.set(rec, value);
    EXPECT_EQ(field.get(rec), value);
    // For TotalCalls, at offset 2 and four bytes wide, bytes 2 to 5 must be 88 A9 CB ED and the
    // others still 5Ah.
    for (std::size_t i = 0; i < ExitInfoImage::kSize; ++i) {
      const bool inside = i >= field.offset && i < field.offset + width;
      const std::uint8_t want = inside ? bytes[i - field.offset] : std::uint8_t{0x5A};
      // ASSERT leaves the test at the first wrong byte, so one misplaced field does not report
      // thousands of them.
      ASSERT_EQ(rec.U8(i), want) << "byte " << i;
    }
  }
}

TEST_F(ExitInfoImageTest, BooleansCountEveryNonZeroByteAsTrue) {
  ExitInfoImage rec;
  // 80h has bit 0 clear, so a getter that looked at the lowest bit alone would fail.
  rec.SetU8(1317, 0x80);
  EXPECT_TRUE(rec.WantsChat());
  rec.SetWantsChat(false);
  EXPECT_EQ(rec.U8(1317), 0);
}

// Capacity leaves out the length byte, so a field covers offset to offset + capacity. UserName at
// 241 with room for 35 ends at 276, and UserLocation starts at 277.
struct TextField {
  const char* name;
  std::size_t offset;
  std::size_t capacity;  // String of N, or the room of a free text up to the next field
  std::function<Text(const ExitInfoImage&)> get;
  std::function<void(ExitInfoImage&, std::string_view)> set;
};

// clang-format off
#define TEXT_FIELD(name, offset, capacity)                              \
  TextField{#name, offset, capacity,                                    \
            [](const ExitInfoImage& r) { return r.name(); },            \
            [](ExitInfoImage& r, std::string_view v) { r.Set##name(v); }}
// clang-format on

const std::vector<TextField>& TextFields() {
  // Where two fields touch, the next offset is offset + 1 + capacity: AddressLine1 at 354 with 50
  // leads to 405, then 456, then UserHandle at 507. That sum is a quick check on a changed row.
  static const std::vector<TextField> fields = {
      TEXT_FIELD(LastCallerName, 6, 234),       TEXT_FIELD(UserName, 241, 35),
      TEXT_FIELD(UserLocation, 277, 25),        TEXT_FIELD(AddressLine1, 354, 50),
      TEXT_FIELD(AddressLine2, 405, 50),        TEXT_FIELD(AddressLine3, 456, 50),
      TEXT_FIELD(UserHandle, 507, 35),          TEXT_FIELD(UserComment, 543, 84),
      TEXT_FIELD(DataPhone, 628, 15),           TEXT_FIELD(VoicePhone, 644, 15),
      TEXT_FIELD(LastCallTime, 660, 5),         TEXT_FIELD(LastCallDate, 666, 8),
      TEXT_FIELD(FirstCallDate, 1128, 8),       TEXT_FIELD(BirthDate, 1137, 8),
      TEXT_FIELD(ExtraDate, 1146, 8),           TEXT_FIELD(ForwardName, 1158, 35),
      TEXT_FIELD(EventTime, 1258, 5),           TEXT_FIELD(TimeOfCreation, 1307, 5),
      TEXT_FIELD(RemoteCapabilities, 2056, 40), TEXT_FIELD(RemoteRequests, 2097, 40),
      TEXT_FIELD(RemoteSoftware, 2138, 124),
  };
  return fields;
}

TEST_F(ExitInfoImageTest, TextFieldsAreALengthByteAndTheBytesCutToTheirRoom) {
  for (const TextField& field : TextFields()) {
    SCOPED_TRACE(field.name);
    ExitInfoImage rec;
    std::fill_n(rec.data(), ExitInfoImage::kSize, std::uint8_t{'z'});

    // The length byte alone decides how much of the filler is text.
    rec.SetU8(field.offset, 2);
    EXPECT_EQ(field.get(rec).str(), "zz");
    rec.SetU8(field.offset, 255);  // a length beyond the field reads only the field
    EXPECT_EQ(field.get(rec).size(), field.capacity);

    // 300 is more than the largest capacity here, 234, and more than a byte can hold. Cutting must
    // come before the length is stored, as 300 forced into a byte would give 44.
    field.set(rec, std::string(300, 'Q'));
    EXPECT_EQ(rec.U8(field.offset), field.capacity);
    EXPECT_EQ(field.get(rec).str(), std::string(field.capacity, 'Q'));
    for (std::size_t i = 0; i < ExitInfoImage::kSize; ++i) {
      // The upper bound is inclusive because the length byte adds one to the room of the text.
      if (i >= field.offset && i <= field.offset + field.capacity) continue;
      ASSERT_EQ(rec.U8(i), 'z') << "byte " << i;
    }

    field.set(rec, "AB");  // the old bytes after a shorter text stay
    EXPECT_EQ(rec.U8(field.offset), 2);
    EXPECT_EQ(field.get(rec).str(), "AB");
    // The length byte, A and B take offset to offset + 2, so this is the first byte left from the
    // long text.
    EXPECT_EQ(rec.U8(field.offset + 3), 'Q');
  }
}

// ---- Reading and writing the file ---------------------------------------------------------

std::string g_output;  // what reached the standard output

// Serves as both the write and the flush function of StdOutput. It takes the buf_pos bytes waiting
// in the buffer and sets buf_pos to 0; without that the next call would append the same text
// again.
int CaptureOutput(TextRec& f) {
  g_output.append(reinterpret_cast<const char*>(f.buffer.data()), f.buf_pos);
  f.buf_pos = 0;
  return 0;
}

// How an operation run as the whole program ended.
struct Outcome {
  bool returned;  // it came back; otherwise it ended the program
  int exit_code;
  // Tells a run-time error from an ordinary end of the program, which a message and exit code 0
  // accompany in the tests below.
  bool run_error;
};

// RunProgram is given a function without arguments, so the operation and the sign that it came
// back travel through these globals.
void (*g_operation)() = nullptr;
bool g_returned = false;

void RunOperation() {
  g_operation();
  // Not reached when the operation ends the program, so the flag stays false.
  g_returned = true;
}

Outcome RunAsProgram(void (*operation)()) {
  g_operation = operation;
  // Cleared before each run, as a true left by an earlier operation would hide one that ended the
  // program.
  g_returned = false;
  const int code = RunProgram(0, nullptr, RunOperation);
  return {g_returned, code, ErrorAddrSet};
}

Bytes RandomBytes(std::size_t n, unsigned seed) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. Tests use
  // different seeds to tell their records apart.
  std::mt19937 gen(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(gen());
  return out;
}

// A record as a BBS would leave it: random bytes with a caller name and time left.
Bytes BoardRecord(std::size_t n, unsigned seed) {
  Bytes out = RandomBytes(n, seed);
  ExitInfoImage rec;
  // The smaller of the two sizes is copied both ways, so n may be shorter or longer than the
  // record. With n = 1000 the name at 241 reaches the result but the time left at 1293 does not;
  // with 2400 the bytes beyond the record stay random.
  std::copy_n(out.begin(), std::min(n, ExitInfoImage::kSize), rec.data());
  // A write-back needs a caller name, and a time left of 0 would be changed to 1 on reading.
  // Setting both lets tests expect the record back byte for byte.
  rec.SetUserName("Ada Lovelace");
  rec.SetTimeLeft(45);
  std::copy_n(rec.data(), std::min(n, ExitInfoImage::kSize), out.begin());
  return out;
}

// A board directory "bbs" below a fresh current directory; the standard output captured.
class ExitInfoFileTest : public TempDirTest {
 protected:
  void SetUp() override {
    // The base class goes first, since the directory made below lies in its temporary one.
    TempDirTest::SetUp();
    // The hour and minute give the "09:05" that the write-back tests look for.
    UseTestClock(2026, 12, 22, 9, 5, 7);
    // The value is copied before the variable is removed, because the pointer from getenv need not
    // stay valid after that.
    if (const char* v = std::getenv("DORINFO")) saved_dorinfo_ = v;
    unsetenv("DORINFO");
    MakeDir("bbs");
    Session().BbsDir = Text(std::string_view(BbsDir()));

    StdOutput = TextRec{};
    StdOutput.mode = kFmOutput;
    StdOutput.inout_func = CaptureOutput;
    StdOutput.flush_func = CaptureOutput;
    g_output.clear();
  }

  void TearDown() override {
    // A variable that was set but empty is put back as empty, and one that was absent is removed
    // again, so later tests see the environment as it was.
    if (saved_dorinfo_) {
      setenv("DORINFO", saved_dorinfo_->c_str(), 1);
    } else {
      unsetenv("DORINFO");
    }
    UseRealClock();
    TempDirTest::TearDown();
  }

  // The backslash belongs to the value: the file name is added straight after it, as the expected
  // error message shows.
  std::string BbsDir() const { return DosPathOf(Path("bbs")) + "\\"; }
  fs::path FilePath() const { return Path("bbs/EXITINFO.BBS"); }

  static void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes ReadFile(const fs::path& path) {
    // A file that cannot be opened also gives an empty result, so a test for absence has to ask
    // fs::exists.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Returns a copy, so later changes to the session record do not alter what a test compares.
  static Bytes RecordBytes() {
    const ExitInfoImage& rec = Session().ExitInfoRecord;
    return Bytes(rec.data(), rec.data() + ExitInfoImage::kSize);
  }
  // Another program's open of the board's file, with a DOS open mode.
  int HoldFile(std::uint8_t open_mode) {
    // The caller must pass the handle to DosClose; until then its share mode applies to the opens
    // under test.
    int handle = -1;
    EXPECT_EQ(DosOpen(DosPathOf(FilePath().string()), open_mode, handle), 0);
    return handle;
  }

  std::optional<std::string> saved_dorinfo_;
};

// The board file is complete and valid, so a record still all zero shows that it was not read. The
// name set before WriteExitInfo rules out the empty name as the reason for leaving the file alone.
TEST_F(ExitInfoFileTest, DorinfoSessionsNeitherReadNorWriteTheFile) {
  const Bytes board = BoardRecord(ExitInfoImage::kSize, 1);
  WriteFile(FilePath(), board);
  setenv("DORINFO", "DORINFO1.DEF", 1);

  ReadExitInfo();
  EXPECT_FALSE(Session().ExitInfoLoaded);
  EXPECT_EQ(RecordBytes(), Bytes(ExitInfoImage::kSize, 0));

  Session().ExitInfoRecord.SetUserName("Ada Lovelace");  // as the DORINFO reader fills it
  WriteExitInfo();
  EXPECT_EQ(ReadFile(FilePath()), board);
}

// The first three members go into the file; the rest are what the session must hold after the
// read.
struct FlagCase {
  std::uint16_t time_left;
  std::uint8_t user_attr;
  std::uint8_t user_attr2;
  std::uint16_t want_time_left;
  bool want_ansi;
  bool want_avatar;
};

TEST_F(ExitInfoFileTest, ReadFixesNoTimeLeftAndTakesTheTerminalFromTheFlags) {
  // ANSI is bit 3 of UserAttr (08h) and Avatar bit 1 of UserAttr2 (02h). F7h and FDh have all the
  // other bits set, so that row must turn both off.
  const FlagCase cases[] = {
      {0, 0x08, 0x00, 1, true, false},  // no time left becomes one minute
      {45, 0x08, 0x00, 45, true, false},
      {45, 0x00, 0x00, 45, false, false},  // plain ASCII, though start-up assumed ANSI
      {45, 0xF7, 0xFD, 45, false, false},  // only bit 3 and bit 1 count
      {45, 0x00, 0x02, 45, false, true},
      {45, 0x08, 0x02, 45, true, true},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "TimeLeft " << c.time_left << " UserAttr "
                                    << int{c.user_attr} << " UserAttr2 " << int{c.user_attr2});
    // Each case starts from a fresh session, so flags from the case before cannot pass for a
    // result. BbsDir has to be set again after the reset.
    ResetDoorSession();
    Session().BbsDir = Text(std::string_view(BbsDir()));
    ExitInfoImage file;
    file.SetUserName("Ada Lovelace");
    file.SetTimeLeft(c.time_left);
    file.SetUserAttr(c.user_attr);
    file.SetUserAttr2(c.user_attr2);
    WriteFile(FilePath(), Bytes(file.data(), file.data() + ExitInfoImage::kSize));

    ReadExitInfo();
    EXPECT_TRUE(Session().ExitInfoLoaded);
    EXPECT_EQ(Session().ExitInfoRecord.TimeLeft(), c.want_time_left);
    EXPECT_EQ(Session().AnsiOn, c.want_ansi);
    EXPECT_EQ(Session().AvatarOn, c.want_avatar);
  }
}

TEST_F(ExitInfoFileTest, WriteBackChangesNothingButTheTimeOfCreation) {
  const Bytes board = BoardRecord(ExitInfoImage::kSize, 2);
  WriteFile(FilePath(), board);
  // Any value but 2 will do: finding 2 afterwards then shows that the operation set it. It is
  // changed again before the write for the same reason.
  FileMode = 0x40;

  ReadExitInfo();
  EXPECT_EQ(FileMode, 2);
  EXPECT_EQ(RecordBytes(), board);
  FileMode = 0x40;
  WriteExitInfo();
  EXPECT_EQ(FileMode, 2);

  Bytes want = board;
  // The literal is in two parts because a hex escape takes all the hex digits that follow:
  // "\x0509" would be read as one number. The result is the length byte 5 and five characters,
  // which fill bytes 1307 to 1312.
  const std::string stamp =
      "\x05"
      "09:05";
  std::copy(stamp.begin(), stamp.end(), want.begin() + 1307);
  EXPECT_EQ(ReadFile(FilePath()), want);
  // The new time is in the session record too, not just in the file.
  EXPECT_EQ(Session().ExitInfoRecord.TimeOfCreation().str(), "09:05");
}

TEST_F(ExitInfoFileTest, ChangedFieldsReachTheFile) {
  WriteFile(FilePath(), BoardRecord(ExitInfoImage::kSize, 3));
  ReadExitInfo();
  Session().ExitInfoRecord.SetTimeLeft(12);
  Session().ExitInfoRecord.SetSecurity(250);
  WriteExitInfo();

  ExitInfoImage back;
  const Bytes file = ReadFile(FilePath());
  // The bytes are decoded in a separate image, so the checks see the file and not the session
  // record. The copy relies on the file being no longer than the record.
  std::copy(file.begin(), file.end(), back.data());
  EXPECT_EQ(back.TimeLeft(), 12);
  EXPECT_EQ(back.Security(), 250);
}

// The write-back must open the file without emptying it, or the size would drop from 2400 to that
// of the record.
TEST_F(ExitInfoFileTest, ALongerFileKeepsItsBytesBeyondTheRecord) {
  const Bytes board = BoardRecord(2400, 4);
  WriteFile(FilePath(), board);
  ReadExitInfo();
  EXPECT_EQ(RecordBytes(), Bytes(board.begin(), board.begin() + ExitInfoImage::kSize));
  WriteExitInfo();

  const Bytes after = ReadFile(FilePath());
  ASSERT_EQ(after.size(), 2400u);
  EXPECT_EQ(Bytes(after.end() - 37, after.end()), Bytes(board.end() - 37, board.end()));
}

TEST_F(ExitInfoFileTest, AShortFileFillsOnlyItsLengthAndGrowsOnWriteBack) {
  // The record as an earlier read left it (around an external program it is not cleared).
  const Bytes before = RandomBytes(ExitInfoImage::kSize, 5);
  std::copy(before.begin(), before.end(), Session().ExitInfoRecord.data());
  const Bytes board = BoardRecord(1000, 6);
  WriteFile(FilePath(), board);

  ReadExitInfo();
  // Bytes 0 to 999 come from the file and the rest from the earlier record. The time left at 1293
  // is thus an old random value; a seed that made it 0 would break the comparison, as the read
  // turns 0 into 1.
  Bytes want = before;
  std::copy(board.begin(), board.end(), want.begin());
  EXPECT_EQ(RecordBytes(), want);

  WriteExitInfo();
  const Bytes after = ReadFile(FilePath());
  // The whole record is written, whatever length was read, so 1000 bytes become a full record.
  ASSERT_EQ(after.size(), ExitInfoImage::kSize);
  EXPECT_EQ(Bytes(after.begin(), after.begin() + 1000), board);
  // The two ranges leave out 1307 to 1312, where the write-back puts the time of creation.
  EXPECT_EQ(Bytes(after.begin() + 1000, after.begin() + 1307),
            Bytes(before.begin() + 1000, before.begin() + 1307));
  EXPECT_EQ(Bytes(after.begin() + 1313, after.end()), Bytes(before.begin() + 1313, before.end()));
}

TEST_F(ExitInfoFileTest, AnEmptyFileLeavesTheRecordAndIsNotWrittenBack) {
  WriteFile(FilePath(), {});
  ReadExitInfo();
  EXPECT_TRUE(Session().ExitInfoLoaded);
  // The clean session record is all zero, so the time left goes from 0 to 1, and the clear flag
  // bit turns ANSI off, just as if zeros had been read.
  EXPECT_EQ(Session().ExitInfoRecord.TimeLeft(), 1);
  EXPECT_FALSE(Session().AnsiOn);

  WriteExitInfo();  // no caller name
  EXPECT_TRUE(ReadFile(FilePath()).empty());
}

TEST_F(ExitInfoFileTest, AnEmptyUserNameIsNotWrittenBack) {
  Bytes board = BoardRecord(ExitInfoImage::kSize, 7);
  // Byte 241 is the length of UserName. Zero makes the name empty although its letters are still
  // in place.
  board[241] = 0;
  WriteFile(FilePath(), board);
  ReadExitInfo();
  // A changed field makes sure that a write would be visible in the file.
  Session().ExitInfoRecord.SetSecurity(5);
  WriteExitInfo();
  EXPECT_EQ(ReadFile(FilePath()), board);
}

TEST_F(ExitInfoFileTest, MultiLineUsesTheCurrentDirectory) {
  const Bytes in_bbs_dir = BoardRecord(ExitInfoImage::kSize, 8);
  const Bytes in_node_dir = BoardRecord(ExitInfoImage::kSize, 9);
  WriteFile(FilePath(), in_bbs_dir);
  WriteFile(Path("EXITINFO.BBS"), in_node_dir);

  // The setting counts only once ConfigLoaded is true. Until then the board directory is used,
  // even with the flag on.
  Session().BbsConfigRecord.SetMultiLine(true);  // but CONFIG.RA was not read
  EXPECT_EQ(ExitInfoDir(), BbsDir());
  Session().ConfigLoaded = true;
  EXPECT_EQ(ExitInfoDir(), "");

  ReadExitInfo();
  EXPECT_EQ(RecordBytes(), in_node_dir);
  Session().ExitInfoRecord.SetSecurity(77);
  WriteExitInfo();
  // The copy in the board directory must be untouched by both the read and the write.
  EXPECT_EQ(ReadFile(FilePath()), in_bbs_dir);
  // Security is two bytes, low byte first, so 77 is found whole at 691.
  EXPECT_EQ(ReadFile(Path("EXITINFO.BBS"))[691], 77);
}

TEST_F(ExitInfoFileTest, AMissingFileEndsTheProgramWhenRead) {
  // A missing file is an ordinary end of the program: a message, exit code 0 and no run-time
  // error.
  const Outcome end = RunAsProgram(ReadExitInfo);
  EXPECT_FALSE(end.returned);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.run_error);
  // Output is in code page 437, so the expected text is converted before comparing.
  EXPECT_EQ(g_output, CP437("■ Error opening EXITINFO.BBS!").str() + "\r\n");
  EXPECT_FALSE(Session().ExitInfoLoaded);
}

TEST_F(ExitInfoFileTest, AMissingFileEndsTheProgramAtWriteBackAndIsNotCreated) {
  // No read has run, so the loaded flag and the name are set by hand. With an empty name the write
  // would be skipped and the open never tried.
  Session().ExitInfoLoaded = true;
  Session().ExitInfoRecord.SetUserName("Ada Lovelace");
  const Outcome end = RunAsProgram(WriteExitInfo);
  EXPECT_FALSE(end.returned);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.run_error);
  EXPECT_EQ(g_output, "Error while opening: " + BbsDir() +
                          "ExitInfo.BBS (Write)\r\n"
                          "Please check this out and run again.\r\n"
                          "\a\a\a");
  EXPECT_FALSE(fs::exists(FilePath()));
  // FileMode must be back at 2 even when the program ends here.
  EXPECT_EQ(FileMode, 2);
}

TEST_F(ExitInfoFileTest, ReadAndWriteBackReturnWhenTheyWork) {
  WriteFile(FilePath(), BoardRecord(ExitInfoImage::kSize, 10));
  EXPECT_TRUE(RunAsProgram(ReadExitInfo).returned);
  EXPECT_TRUE(RunAsProgram(WriteExitInfo).returned);
  // Success prints nothing, so any text in the other tests comes from the failure.
  EXPECT_TRUE(g_output.empty());
}

// The BBS's own opens of the file: reading beside a reader is fine, writing beside anyone
// is not.
TEST_F(ExitInfoFileTest, ShareModesKeepOtherOpensOut) {
  WriteFile(FilePath(), BoardRecord(ExitInfoImage::kSize, 11));
  // This holder allows other readers but no writers, so the read returns and the write ends the
  // program.
  const int reader = HoldFile(kOpenRead | kShareDenyWrite);
  EXPECT_TRUE(RunAsProgram(ReadExitInfo).returned);
  const Outcome write = RunAsProgram(WriteExitInfo);
  EXPECT_FALSE(write.returned);
  EXPECT_EQ(write.exit_code, 0);
  DosClose(reader);

  // The refused write left its message here, which would spoil the comparison below.
  g_output.clear();
  // Denying all access shuts out even a read, which then ends with the same message as for a
  // missing file.
  const int owner = HoldFile(kOpenReadWrite | kShareDenyAll);
  const Outcome read = RunAsProgram(ReadExitInfo);
  EXPECT_FALSE(read.returned);
  EXPECT_EQ(g_output, CP437("■ Error opening EXITINFO.BBS!").str() + "\r\n");
  DosClose(owner);
  // With both holders closed the same write works, so the earlier refusal came from the share
  // mode. The name and loaded flag are still there from the first read.
  EXPECT_TRUE(RunAsProgram(WriteExitInfo).returned);
}

// A failure after the file opened is not a missing file: the run-time error ends the program.
TEST_F(ExitInfoFileTest, ReadAndWriteErrorsAreRunTimeErrors) {
  struct Case {
    const char* device;
    void (*operation)();
    int error;
  };
  // Both devices can be opened but fail at the transfer: the first on reading at offset 0, the
  // second on writing, because it reports a full disk.
  const Case cases[] = {
      {"/proc/self/mem", ReadExitInfo, kErrDiskRead},  // offset 0 is never mapped
      {"/dev/full", WriteExitInfo, kErrDiskWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    if (!fs::exists(c.device)) continue;
    // The link from the case before must go first, as create_symlink fails on an existing name.
    // Removing a link leaves the device itself alone.
    fs::remove(FilePath());
    fs::create_symlink(c.device, FilePath());
    // The write needs both of these to get as far as the device.
    Session().ExitInfoLoaded = true;
    Session().ExitInfoRecord.SetUserName("Ada Lovelace");
    g_output.clear();
    const Outcome end = RunAsProgram(c.operation);
    EXPECT_FALSE(end.returned);
    EXPECT_TRUE(end.run_error);
    // Here the exit code is the error number and nothing is printed, unlike a failed open, which
    // prints a message and ends with 0.
    EXPECT_EQ(end.exit_code, c.error);
    EXPECT_TRUE(g_output.empty());
    EXPECT_EQ(FileMode, 2);
  }
}

}  // namespace
