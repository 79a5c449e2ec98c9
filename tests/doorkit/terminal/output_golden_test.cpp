// The whole output path, byte for byte: displays written through the door's text device to a
// caller on a telnet socket (the Linux driver, with a thread reading the other end), for
// ANSI, AVATAR and plain callers, each also with a terminal that shows UTF-8 ("+utf8"). What the caller received and the final local screen are
// compared with files in tests/golden/output made from a known-good build; the caller's
// bytes of the 1 MB screen are kept as their size and SHA-256. Any change to the path that
// alters a single byte fails here.
//
// TUVO_UPDATE_GOLDEN=1 writes the files anew instead of comparing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "door/last_callers.h"
#include "support/veldran_fixture.h"
#include "doorkit/door.h"
#include "doorkit/terminal/display_file.h"
#include "doorkit/text/text_helpers.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "support/sha256.h"
#include "support/text_device_fixture.h"

namespace {

using namespace device_test;
namespace fs = std::filesystem;

// The caller's end of a socket pair: everything the door sends, read as it comes.
class CallerCapture {
 public:
  CallerCapture() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv_) != 0) return;
    reader_ = std::thread([this] {
      char buf[65536];
      for (ssize_t n; (n = read(sv_[1], buf, sizeof buf)) > 0;) received_.append(buf, static_cast<std::size_t>(n));
    });
  }
  ~CallerCapture() { Finish(); }
  CallerCapture(const CallerCapture&) = delete;
  CallerCapture& operator=(const CallerCapture&) = delete;

  int door_fd() const { return sv_[0]; }
  // Ends the door's side and gives everything that arrived.
  const std::string& Finish() {
    if (sv_[0] >= 0) {
      shutdown(sv_[0], SHUT_RDWR);
      reader_.join();
      close(sv_[0]);
      close(sv_[1]);
      sv_[0] = sv_[1] = -1;
    }
    return received_;
  }

 private:
  int sv_[2] = {-1, -1};
  std::thread reader_;
  std::string received_;
};

// ---- The displays ----------------------------------------------------------------------

// Colours, cursor moves, clears and box glyphs as ANSI screens are made, to 1 MB.
std::string OneMegabyteAnsiScreen() {
  std::string screen;
  for (int line = 0; screen.size() < 1000 * 1000; ++line) {
    screen += "\x1B[" + std::to_string(line % 23 + 1) + ";1H\x1B[0;1;3" + std::to_string(line % 8) +
              ";4" + std::to_string((line + 3) % 8) + "m";
    screen += "\xC9\xCD\xCD\xCD\xBB caller list \x1B[0;36m";
    for (int i = 0; i < 5; ++i) screen += "name" + std::to_string(i) + " \xB3 ";
    if (line % 7 == 0) screen += "\x1B[s\x1B[5A\x1B[3D*\x1B[u\x1B[2M\x1B[1L";
    if (line % 11 == 0) screen += std::string(95, '\xDB') + "\r\n\n";  // wraps, then scrolls
    screen += "\x1B[K\x1B[2C\xB0\xB1\xB2\xDB\r\n";
  }
  screen.resize(1000 * 1000);
  return screen;
}

std::string ScreenWithFfBytes() {
  std::string screen = "\x1B[2J\x1B[1;1H";
  for (int i = 0; i < 40; ++i) {
    screen += "ab\xFF" + std::string(static_cast<std::size_t>(i % 5), '\xFF') + "cd\xFF\xFE\xFB";
    if (i % 9 == 0) screen += "\r\n";
  }
  screen += std::string(300, '\xFF');  // across the 128-byte pieces of the device
  return screen;
}

// Every control character but those the RemoteAccess codes take (^A ^F ^G ^K ^W ^Z).
std::string ScreenWithControlCharacters() {
  std::string screen;
  for (int round = 0; round < 6; ++round) {
    for (int c = 0; c < 0x20; ++c) {
      if (c == 0x01 || c == 0x06 || c == 0x07 || c == 0x0B || c == 0x17 || c == 0x1A || c == 0x16 ||
          c == 0x19 || c == 0x1B)
        continue;  // AVATAR's ^V and ^Y and ESC have displays of their own
      screen += "x";
      screen += static_cast<char>(c);
    }
    screen += "\x7F\r\nline " + std::to_string(round) + "\t|\b\b=\n";
  }
  return screen;
}

std::string ScreenWithBacktickCodes() {
  return "`f14:yellow `b1:on blue `F7:`B0:grey `H:high`L:low ``backtick\r\n"
         "`G10,5:at ten five`X3:x3`Y+2:down two`Y-1:up one `D*,12: `D=,3:\r\n"
         "`G+5,+1:relative `X-2:left `a30:attr `A79:blink\r\n"
         "`Q: not a code `f: empty `g1: half `G99,99:far `D#,0:none `Dz,999:\r\n"
         "`f1"  // a code split across two writes goes on in the next
         "2:green\r\n";
}

std::string ScreenWithAvatarCommands() {
  std::string screen = "\x0C";  // clear
  screen += "\x16\x01\x1E" "yellow on blue\x16\x02 blink\r\n";
  screen += "\x16\x08\x05\x0A" "at row 5 col 10";
  screen += "\x19" "*" "\x14" " repeated\r\n";
  screen += "\x16\x03\x16\x04\x16\x05\x16\x06 moved\x16\x07 cleared to the end";
  screen += "\x16\x09 insert\x16\x08\x02\x02IN\x16\x01\x07 normal\r\n";
  screen += "\x16\x0A\x02\x03\x02\x30\x08 \x16\x0B\x01\x01\x01\x50\x19";  // scroll up, down
  screen += "\x16\x0C\x47\x03\x14 \x16\x0D\x1F" "Z" "\x02\x05";              // clear area, fill
  screen += "\x16\x19\x03" "abc" "\x04";                                  // pattern repeat
  screen += "\x16\x99 unknown command\r\n";
  return screen;
}

// How a display is written: one write, or cut at the given places (an AVATAR command or an
// escape sequence split across two writes goes on in the second).
struct Display {
  const char* name;
  std::string bytes;
  std::vector<std::size_t> cuts;  // ascending offsets where a write ends
};

void WriteDisplay(const Display& d) {
  std::size_t at = 0;
  for (std::size_t cut : d.cuts) {
    DoorWrite(std::string_view(d.bytes).substr(at, cut - at));
    at = cut;
  }
  // A door writes texts of up to 255 bytes.
  for (; at < d.bytes.size(); at += 255) DoorWrite(std::string_view(d.bytes).substr(at, 255));
}

// Cuts after every byte of each sequence start in text, so that each is split.
std::vector<std::size_t> CutsInsideSequences(const std::string& text) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\x16' || c == '\x19' || c == '\x1B') {
      for (std::size_t k = 1; k <= 3 && i + k < text.size(); ++k) cuts.push_back(i + k);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

std::vector<Display> WrittenDisplays() {
  std::vector<Display> displays;
  displays.push_back({"ff_bytes", ScreenWithFfBytes(), {}});
  displays.push_back({"control_characters", ScreenWithControlCharacters(), {}});
  std::string codes = ScreenWithBacktickCodes();
  const std::size_t split = codes.find("`f1") + 3;
  displays.push_back({"backtick_codes", codes, {split}});
  displays.push_back({"avatar_commands", ScreenWithAvatarCommands(), {}});
  const std::string ansi = "\x1B[2J\x1B[1;31mred\x1B[0m \x1B[10;20Hhere\x1B[3Cthree\x1B[K";
  displays.push_back({"split_sequences", ScreenWithAvatarCommands() + ansi,
                      CutsInsideSequences(ScreenWithAvatarCommands() + ansi)});
  return displays;
}

// The door's own list over a cleared screen, drawn with its own operations.
void DrawDoorList() {
  DoorClrScr();
  const std::vector<veldran_test::RecordSpec> records = {
      {"Ann Example", "Oslo", 12, "21:02", "21:40", 2400},
      {"A caller with a thirty-char na", "Somewhere far to the north", 123456789, "1", "2", 0},
      {"\xFF\xFF odd", "\x1B[2J", -3, "", "", 65535},
  };
  for (std::size_t i = 0; i < records.size(); ++i)
    DrawListRow(BuildListRow(veldran_test::RecordOf(veldran_test::RecordBytes(records[i]))),
                kFirstListRow + static_cast<int>(i));
  DoorGotoXY(1, 23);
  DoorTextColor(14);
  DoorWrite("done");
}

// ---- Comparing -------------------------------------------------------------------------

fs::path GoldenDir() { return fs::path(TUVO_SOURCE_DIR) / "tests" / "golden" / "output"; }

bool UpdatingGolden() {
  const char* v = std::getenv("TUVO_UPDATE_GOLDEN");
  return v != nullptr && std::string_view(v) == "1";
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The first place where two byte strings differ, for the failure message.
std::string FirstDifference(std::string_view expected, std::string_view actual) {
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  std::ostringstream s;
  s << "sizes " << expected.size() << " and " << actual.size() << ", first difference at " << i;
  return s.str();
}

void CompareWithGolden(const std::string& file, std::string_view actual) {
  const fs::path path = GoldenDir() / file;
  if (UpdatingGolden()) {
    WriteAll(path, actual);
    return;
  }
  ASSERT_TRUE(fs::exists(path)) << path;
  const std::string expected = ReadAll(path);
  EXPECT_TRUE(expected == actual) << file << ": " << FirstDifference(expected, actual);
}

// Video memory, then cursor column and row and TextAttr.
std::string LocalScreenImage() {
  std::string image(reinterpret_cast<const char*>(VideoMemory()), kVideoBytes);
  image += static_cast<char>(LocalScreen().cursor_col);
  image += static_cast<char>(LocalScreen().cursor_row);
  image += static_cast<char>(TextAttr);
  return image;
}

std::string SizeAndDigest(std::string_view bytes) {
  return std::to_string(bytes.size()) + " " + test_support::Sha256Hex(bytes) + "\n";
}

const char* EmulationName(Emulation e) {
  switch (e) {
    case Emulation::kAnsi: return "ansi";
    case Emulation::kAvatar: return "avatar";
    case Emulation::kPlain: return "plain";
  }
  return "?";
}

// A caller: the emulation, and whether its terminal shows UTF-8 instead of CP437.
struct Caller {
  Emulation emulation;
  bool utf8;
};

std::string CallerName(const Caller& caller) {
  return std::string(EmulationName(caller.emulation)) + (caller.utf8 ? "_utf8" : "");
}

class OutputGoldenTest : public DeviceTest, public ::testing::WithParamInterface<Caller> {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ResetSerial();
    while (TakePendingSignal() != 0) {
    }  // a signal an earlier test left noted would be this caller's hang-up
    ASSERT_GE(caller_.door_fd(), 0);
    const std::string line = "fd:" + std::to_string(caller_.door_fd()) + (GetParam().utf8 ? "+utf8" : "");
    setenv("TUVO_FOSSIL", line.c_str(), 1);
    FossilInit();
    SetEmulation(GetParam().emulation);
    TextAttr = 7;
    Session().RemoteAttr = 7;
  }
  void TearDown() override {
    FossilDeinit();
    ResetSerial();
    unsetenv("TUVO_FOSSIL");
    caller_.Finish();
    DeviceTest::TearDown();
  }

  // What reached the caller, once everything has been sent.
  const std::string& CallerBytes() {
    WaitOutputSent();
    FossilDeinit();
    return caller_.Finish();
  }

  std::string Named(std::string_view display, std::string_view what) const {
    return std::string(display) + "." + CallerName(GetParam()) + "." + std::string(what);
  }

  CallerCapture caller_;
};

TEST_P(OutputGoldenTest, WrittenDisplaysReachBothScreensAsBefore) {
  for (const Display& d : WrittenDisplays()) {
    SCOPED_TRACE(d.name);
    // Each display starts on a fresh line, and the caller's bytes are told apart by a mark.
    DoorWrite(std::string("\r\n==") + d.name + "==\r\n");
    WriteDisplay(d);
  }
  CompareWithGolden(Named("written", "screen"), LocalScreenImage());
  CompareWithGolden(Named("written", "caller"), CallerBytes());
}

TEST_P(OutputGoldenTest, TheDoorsListReachesBothScreensAsBefore) {
  DrawDoorList();
  CompareWithGolden(Named("door_list", "screen"), LocalScreenImage());
  CompareWithGolden(Named("door_list", "caller"), CallerBytes());
}

class OutputGoldenFileTest : public OutputGoldenTest {
 protected:
  void SetUp() override {
    OutputGoldenTest::SetUp();
    std::string tmpl = (fs::temp_directory_path() / "tuvo_golden.XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
    OutputGoldenTest::TearDown();
  }
  fs::path dir_, old_cwd_;
};

TEST_P(OutputGoldenFileTest, AMegabyteDisplayFileReachesBothScreensAsBefore) {
  WriteAll(dir_ / "BIG.ANS", OneMegabyteAnsiScreen());
  WriteAll(dir_ / "BIG.ASC", OneMegabyteAnsiScreen());
  ASSERT_EQ(DoorDisplayFile("BIG", "", false), kDisplayShown);
  CompareWithGolden(Named("megabyte_file", "screen"), LocalScreenImage());
  CompareWithGolden(Named("megabyte_file", "caller.sha256"), SizeAndDigest(CallerBytes()));
}

const auto kCallers = ::testing::Values(
    Caller{Emulation::kAnsi, false}, Caller{Emulation::kAvatar, false}, Caller{Emulation::kPlain, false},
    Caller{Emulation::kAnsi, true}, Caller{Emulation::kAvatar, true}, Caller{Emulation::kPlain, true});
auto CallerLabel = [](const ::testing::TestParamInfo<Caller>& info) { return CallerName(info.param); };
INSTANTIATE_TEST_SUITE_P(Callers, OutputGoldenTest, kCallers, CallerLabel);
INSTANTIATE_TEST_SUITE_P(Callers, OutputGoldenFileTest, kCallers, CallerLabel);

}  // namespace
