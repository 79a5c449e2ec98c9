#include "platform/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/change_watch.h"
#include "platform/clock.h"
#include "support/temp_dir.h"
#include "testing/clean_state_test.h"
#include "testing/test_clock.h"
#include "platform/wait.h"

namespace {

// Changes only a to z, so the result does not depend on the locale.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Backslashed(std::string text) {
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

class DosPathTest : public TempDirTest {
 protected:
  // The base goes first because the files are made in the directory it sets up. Two of the names
  // differ only in case, which needs a file system that tells them apart.
  void SetUp() override {
    TempDirTest::SetUp();
    MakeDir("BBS/Sub");
    MakeFile("BBS/ExitInfo.BBS");
    MakeFile("BBS/Sub/file.txt");
    MakeFile("Twin.txt");
    MakeFile("TWIN.TXT");
  }
};

TEST_F(DosPathTest, ComponentsAreFoundIgnoringCaseAndNewOnesStayAsWritten) {
  // Doubled backslashes count as one, and ".." stays in the result instead of being folded away.
  // TWIN.TXT wins over Twin.txt because W (57h) sorts before w (77h).
  struct Case {
    const char* dos;
    const char* host;
  } cases[] = {
      {"bbs\\exitinfo.bbs", "BBS/ExitInfo.BBS"},
      {"BBS\\EXITINFO.BBS", "BBS/ExitInfo.BBS"},
      {"bbs/sub/FILE.TXT", "BBS/Sub/file.txt"},  // DOS takes "/" as well
      {"bbs\\\\sub\\file.txt", "BBS/Sub/file.txt"},
      {".\\bbs\\SUB\\..\\exitinfo.bbs", "./BBS/Sub/../ExitInfo.BBS"},
      {"bbs\\NewFile.Dat", "BBS/NewFile.Dat"},
      {"bbs\\NoDir\\sub\\X.txt", "BBS/NoDir/sub/X.txt"},  // nothing below a new name is looked up
      {"bbs\\", "BBS/"},
      {"twin.txt", "TWIN.TXT"},  // two matches: the first in byte order
      {"Twin.txt", "Twin.txt"},  // as written when it exists as written
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HostPath(c.dos), c.host) << c.dos;
}

TEST_F(DosPathTest, DrivesMapToTheirDirectories) {
  SetDrive('C', dir_);
  SetDrive('D', Path("BBS"));
  MakeDir("Other");
  std::filesystem::current_path(Path("Other"));  // on drive C, not on D
  // With a backslash after the colon a path starts at the drive's root, without one in the drive's
  // current directory. The process stands in Other, which lies under C's directory but not under
  // D's, so C:new.txt stays relative while D:sub starts at BBS.
  struct Case {
    std::string dos;
    std::string host;
  } cases[] = {
      {"C:\\bbs\\exitinfo.bbs", dir_ + "/BBS/ExitInfo.BBS"},
      {"c:\\BBS\\SUB", dir_ + "/BBS/Sub"},
      {"D:\\sub\\file.txt", dir_ + "/BBS/Sub/file.txt"},
      {"D:sub", dir_ + "/BBS/Sub"},  // D's current directory is its root
      {"C:new.txt", "new.txt"},     // C holds the current directory
      {"\\bbs\\Sub", dir_ + "/BBS/Sub"},  // the root of the current drive
      {"E:" + Backslashed(Upper(dir_)) + "\\BBS", dir_ + "/BBS"},  // an unset drive is "/"
  };
  for (const auto& c : cases) EXPECT_EQ(HostPath(c.dos), c.host) << c.dos;
}

TEST_F(DosPathTest, WithoutDrivesARootedPathStartsAtTheRoot) {
  // The whole path is in capitals, so the parts above the test's own directory must be found
  // ignoring case too.
  EXPECT_EQ(HostPath(Backslashed(Upper(dir_)) + "\\bbs\\sub"), dir_ + "/BBS/Sub");
  EXPECT_EQ(HostPath("C:bbs"), "BBS");  // no drive is set: C's current directory is ours
}

TEST_F(DosPathTest, ANewFileGetsTheNameAsWritten) {
  int handle = -1;
  // The directories resolve to the existing BBS/Sub, while the new last part keeps its spelling;
  // the later open finds it in another case.
  ASSERT_EQ(DosCreate("bbs\\sub\\NewFile.Dat", handle), kDosOk);
  EXPECT_EQ(DosClose(handle), kDosOk);
  EXPECT_TRUE(FileExists("BBS/Sub/NewFile.Dat"));
  ASSERT_EQ(DosOpen("BBS\\SUB\\newfile.dat", kOpenRead, handle), kDosOk);
  EXPECT_EQ(DosClose(handle), kDosOk);
}

TEST_F(DosPathTest, CurrentDirectoryIsShownOnItsDrive) {
  SetDrive('C', dir_);
  ASSERT_EQ(ChangeDir("C:\\bbs\\sub"), kDosOk);
  EXPECT_EQ(std::filesystem::current_path().string(), dir_ + "/BBS/Sub");
  // The directory was entered in lower case but is shown as spelled on disk.
  EXPECT_EQ(GetCurrentDir(), "C:\\BBS\\Sub");
  // BBS lies inside C's directory, so both drives now cover the current directory.
  SetDrive('D', Path("BBS/"));  // the deeper drive names it
  EXPECT_EQ(GetCurrentDir(), "D:\\Sub");
  // A lone backslash means the root of the current drive, which is D by now, so this goes to BBS
  // and not to C's root.
  ASSERT_EQ(ChangeDir("\\"), kDosOk);
  EXPECT_EQ(GetCurrentDir(), "D:\\");
  ASSERT_EQ(ChangeDir("C:\\"), kDosOk);
  EXPECT_EQ(GetCurrentDir(), "C:\\");
  EXPECT_EQ(ChangeDir("C:\\missing"), kDosPathNotFound);
  ::unsetenv("TUVO_DRIVE_C");
  ::unsetenv("TUVO_DRIVE_D");
  EXPECT_EQ(GetCurrentDir(), Backslashed(dir_));
}

TEST_F(DosPathTest, OnlyANonEmptyVariableOfADriveLetterSetsADrive) {
  ASSERT_EQ(ChangeDir(Backslashed(dir_)), kDosOk);
  ::setenv("TUVO_DRIVE_C", "", 1);
  ::setenv("TUVO_DRIVE_CD", dir_.c_str(), 1);
  ::setenv("TUVO_DRIVE_1", dir_.c_str(), 1);
  EXPECT_EQ(GetCurrentDir(), Backslashed(dir_));  // no drive set: the host directory
  SetDrive('E', dir_);
  EXPECT_EQ(GetCurrentDir(), "E:\\");
  for (const char* name : {"TUVO_DRIVE_C", "TUVO_DRIVE_CD", "TUVO_DRIVE_1", "TUVO_DRIVE_E"}) ::unsetenv(name);
  EXPECT_EQ(GetCurrentDir(), Backslashed(dir_));
}

TEST_F(DosPathTest, ProgramPathNamesTheExecutableWhateverTheCurrentDirectory) {
  char exe[PATH_MAX];
  // readlink adds no terminator, so the string below is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  const std::string host(exe, static_cast<std::size_t>(n));
  EXPECT_EQ(ProgramPath(), Backslashed(host));
  SetDrive('C', dir_);  // now "\" is the root of C, which does not hold the program
  const std::string dos = ProgramPath();
  // C is taken by a directory that does not hold the program, so the path uses D, which is not set
  // and therefore stands for "/". HostPath must lead back to the same file.
  EXPECT_EQ(dos.substr(0, 2), "D:");
  EXPECT_EQ(HostPath(dos), host);
}

class DosFileTest : public TempDirTest {};

TEST_F(DosFileTest, ReadWriteSeekSizeTruncate) {
  int handle = -1;
  ASSERT_EQ(DosCreate("data.bin", handle), kDosOk);
  std::size_t done = 0;
  ASSERT_EQ(DosWrite(handle, "abcdefgh", 8, done), kDosOk);
  EXPECT_EQ(done, 8u);
  std::int64_t value = 0;
  EXPECT_EQ(DosFilePos(handle, value), kDosOk);
  EXPECT_EQ(value, 8);
  ASSERT_EQ(DosSeek(handle, 2), kDosOk);
  char buffer[16] = {};
  // Sixteen bytes are asked for and six are left after position 2, so done is 6 and the result is
  // still kDosOk.
  ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "cdefgh");  // a short read is no error
  ASSERT_EQ(DosSeek(handle, 5), kDosOk);
  // Cuts the file at the current position, which leaves the five bytes abcde.
  ASSERT_EQ(DosTruncate(handle), kDosOk);
  EXPECT_EQ(DosFileSize(handle, value), kDosOk);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(DosSeek(handle, -1), kDosSeekError);
  EXPECT_EQ(DosClose(handle), kDosOk);
  EXPECT_EQ(FileBytes("data.bin"), "abcde");
  // A closed handle is no longer valid, so a second close is reported and not ignored.
  EXPECT_EQ(DosClose(handle), kDosInvalidHandle);
  EXPECT_EQ(DosRead(0, buffer, 1, done), kDosInvalidHandle);  // not a file opened here

  ASSERT_EQ(DosCreate("DATA.BIN", handle), kDosOk);  // the existing file, emptied
  EXPECT_EQ(DosClose(handle), kDosOk);
  EXPECT_EQ(FileBytes("data.bin"), "");
  // Creating under another case reuses the existing file instead of adding a second one beside it.
  EXPECT_FALSE(FileExists("DATA.BIN"));
}

TEST_F(DosFileTest, SmallReadsOfAFileNobodyMayWriteSeeItsBytesInOrder) {
  std::string bytes;
  // The pattern repeats after 251 bytes, a prime, so data taken from a wrong multiple of 128 or
  // 4096 nearby does not match by chance.
  for (int i = 0; i < 200'000; ++i) bytes += static_cast<char>(i * 31 % 251);
  std::ofstream("big.bin", std::ios::binary) << bytes;
  int handle = -1;
  ASSERT_EQ(DosOpen("big.bin", kOpenRead | kShareDenyWrite, handle), kDosOk);
  std::string got;
  char buffer[128];
  std::size_t done = 0;
  std::int64_t position = 0;
  // Small reads, a position asked in between, a seek back and a read larger than the
  // read-ahead: each gives the file's bytes from where the program is.
  for (int i = 0; i < 700; ++i) {
    ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, done), kDosOk);
    got.append(buffer, done);
  }
  ASSERT_EQ(DosFilePos(handle, position), kDosOk);
  // The position is where the program has read to, 89,600, however far the file itself was read
  // ahead.
  EXPECT_EQ(position, 700 * 128);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the long strings.
  EXPECT_TRUE(got == bytes.substr(0, got.size()));
  ASSERT_EQ(DosSeek(handle, 5), kDosOk);
  ASSERT_EQ(DosRead(handle, buffer, 3, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), bytes.substr(5, 3));
  std::string large(100'000, '\0');
  ASSERT_EQ(DosRead(handle, large.data(), large.size(), done), kDosOk);
  EXPECT_EQ(done, large.size());
  // The seek to 5 and the read of 3 bytes left the position at 8.
  EXPECT_TRUE(large == bytes.substr(8, large.size()));
  // The 1 only lets the loop start; it ends on a read that gives 0 bytes at the end of the file.
  // From 100,008 on, 99,992 bytes remain: 781 full buffers and one of 24.
  for (done = 1; done > 0;) {
    ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, done), kDosOk);
    large.append(buffer, done);
  }
  EXPECT_TRUE(large == bytes.substr(8));
  ASSERT_EQ(DosFilePos(handle, position), kDosOk);
  EXPECT_EQ(position, 200'000);
  EXPECT_EQ(DosClose(handle), kDosOk);

  // A file others may write is read as it stands at each read.
  ASSERT_EQ(DosOpen("big.bin", kOpenRead | kShareDenyNone, handle), kDosOk);
  ASSERT_EQ(DosRead(handle, buffer, 4, done), kDosOk);
  {
    // Opening for both input and output keeps the contents. The block closes the stream, so the
    // change is written out before the next read.
    std::fstream change("big.bin", std::ios::binary | std::ios::in | std::ios::out);
    // Bytes 4 to 7 come right after the four already read. Had the first read kept more than it
    // returned, the next one would give the old bytes.
    change.seekp(4);
    change << "WXYZ";
  }
  ASSERT_EQ(DosRead(handle, buffer, 4, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "WXYZ");
  EXPECT_EQ(DosClose(handle), kDosOk);
}

// The run time's text files read in blocks: a short block is the end of the file for the
// next read that finds nothing left, without asking the file again; the read after that
// asks, so what was appended meanwhile is read on. A seek forgets the end that was seen.
TEST_F(DosFileTest, AFileReadInBlocksAnswersItsEndOnceThenReadsOn) {
  std::ofstream("text.txt", std::ios::binary) << "first line\r\n";
  int handle = -1;
  ASSERT_EQ(DosOpen("text.txt", kOpenRead | kShareCompat, handle), kDosOk);
  DosReadInBlocks(handle);
  char buffer[128];
  std::size_t done = 0;
  ASSERT_EQ(DosRead(handle, buffer, 5, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "first");
  std::ofstream("text.txt", std::ios::binary | std::ios::app) << "more\r\n";
  ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), " line\r\n");  // the block read before the append
  ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(done, 0u);  // the end that block showed
  ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "more\r\n");
  ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(done, 0u);
  std::int64_t position = 0;
  ASSERT_EQ(DosFilePos(handle, position), kDosOk);
  EXPECT_EQ(position, 18);
  ASSERT_EQ(DosSeek(handle, 12), kDosOk);
  ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "more\r\n");
  EXPECT_EQ(DosClose(handle), kDosOk);
}

// A text file opened as the run time opens it, read to its end in the program's 128-byte
// steps and closed.
std::string ReadTextWhole(std::string_view path) {
  int handle = -1;
  if (DosOpen(path, kOpenRead | kShareCompat, handle) != kDosOk) return "(no open)";
  DosReadInBlocks(handle);
  std::string got;
  char buffer[128];
  for (std::size_t done = 1; done > 0;) {
    if (DosRead(handle, buffer, sizeof buffer, done) != kDosOk) return "(read failed)";
    got.append(buffer, done);
  }
  DosClose(handle);
  return got;
}

// The text file at path read whole, and again: then watched. Once a wait found the watch
// quiet (another program's change on the way may make it ask once more), the file is taken
// without a stat. False when the watch never answers (a file system that reports nothing).
bool ReadUntilWatched(const std::string& path) {
  ReadTextWhole(path);
  for (int tries = 0; tries < 20; ++tries) {
    ReadTextWhole(path);
    SleepMs(1);
    if (FileUnchangedAsWatched(path)) return true;
  }
  return false;
}

// A text file read whole and closed stays open with its block, and the next open of the
// same path takes it while the path names that file unchanged; whatever changed, the next
// open reads the file as it is. (Only a file that had not changed for two seconds is kept:
// the file is made first and left that long.)
TEST_F(DosFileTest, ATextFileOpenedAgainIsReadAgainOnlyWhenItChanged) {
  const auto write = [](const char* name, const char* bytes) { std::ofstream(name, std::ios::binary) << bytes; };
  write("prompt.txt", "frame one\r\n");
  write("other.txt", "other file\r\n");
  std::filesystem::create_directory("elsewhere");
  write("elsewhere/prompt.txt", "elsewhere!\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  struct Case {
    const char* what;
    void (*change)();
    const char* bytes;
  };
  const Case cases[] = {
      {"nothing", [] {}, "frame one\r\n"},
      {"its bytes, in place, same size", [] {
         std::fstream f("prompt.txt", std::ios::binary | std::ios::in | std::ios::out);
         f << "FRAME";
       }, "FRAME one\r\n"},
      {"a new file renamed over it", [] {
         std::ofstream("new.txt", std::ios::binary) << "frame two\r\n";
         std::filesystem::rename("new.txt", "prompt.txt");
       }, "frame two\r\n"},
      {"the current directory", [] { std::filesystem::current_path("elsewhere"); }, "elsewhere!\r\n"},
      {"nothing, after all that", [] {}, "elsewhere!\r\n"},
      {"the file is gone", [] { std::filesystem::remove("prompt.txt"); }, "(no open)"},
  };
  EXPECT_EQ(ReadTextWhole("prompt.txt"), "frame one\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(ReadTextWhole("prompt.txt"), c.bytes);
    EXPECT_EQ(ReadTextWhole("prompt.txt"), c.bytes);
  }
  std::filesystem::current_path("..");
  EXPECT_EQ(ReadTextWhole("other.txt"), "other file\r\n");
}

// Opened again and again by its whole path, a text file is watched for changes: once a wait
// has found the watch quiet, an open needs no stat. Whatever changes the path after that is
// heard by the next wait, and the open after it reads the file as it is.
TEST_F(DosFileTest, AWatchedTextFileIsReadAgainOnceAWaitHeardOfAChange) {
  // Each case has a tree of its own, made at the start: only a file that had not changed for
  // two seconds is kept, and so watched.
  const auto make_tree = [](const std::string& root) {
    const auto write = [](const std::string& name, const char* bytes) { std::ofstream(name, std::ios::binary) << bytes; };
    for (const char* dir : {"", "/top", "/top/board", "/spare", "/spare/board", "/third"})
      std::filesystem::create_directory(root + dir);
    write(root + "/top/board/prompt.txt", "frame one\r\n");
    write(root + "/spare/board/prompt.txt", "other board\r\n");
    write(root + "/third/prompt.txt", "third board\r\n");
    std::filesystem::create_directory_symlink(root + "/top/board", root + "/current");
    // Where the same path leads once a drive holding the current directory is set.
    std::filesystem::create_directories(root + "/drive" + root + "/top/board");
    write(root + "/drive" + root + "/top/board/prompt.txt", "drive board\r\n");
  };
  struct Case {
    const char* what;
    const char* path;  // below the test's directory
    void (*change)(const std::string& dir);
    const char* bytes;
  };
  const Case cases[] = {
      {"its bytes, in place, same size", "/top/board/prompt.txt", [](const std::string& dir) {
         std::fstream f(dir + "/top/board/prompt.txt", std::ios::binary | std::ios::in | std::ios::out);
         f << "FRAME";
       }, "FRAME one\r\n"},
      {"a new file renamed over it", "/top/board/prompt.txt", [](const std::string& dir) {
         std::ofstream(dir + "/top/board/new.txt", std::ios::binary) << "frame two\r\n";
         std::filesystem::rename(dir + "/top/board/new.txt", dir + "/top/board/prompt.txt");
       }, "frame two\r\n"},
      {"a directory above its own moved away, another put in its place", "/top/board/prompt.txt",
       [](const std::string& dir) {
         std::filesystem::rename(dir + "/top", dir + "/old");
         std::filesystem::rename(dir + "/spare", dir + "/top");
       }, "other board\r\n"},
      {"the link on the way turned to another directory", "/current/prompt.txt", [](const std::string& dir) {
         std::filesystem::create_directory_symlink(dir + "/third", dir + "/next");
         std::filesystem::rename(dir + "/next", dir + "/current");
       }, "third board\r\n"},
      {"the file is gone", "/top/board/prompt.txt",
       [](const std::string& dir) { std::filesystem::remove(dir + "/top/board/prompt.txt"); }, "(no open)"},
      {"a drive set that holds the current directory (last: it stays)", "/top/board/prompt.txt",
       [](const std::string& dir) {
         ::setenv("TUVO_DRIVE_C", (dir + "/drive").c_str(), 1);
         std::filesystem::current_path(dir + "/drive");
       }, "drive board\r\n"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) make_tree(dir_ + "/" + std::to_string(i));
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string root = dir_ + "/" + std::to_string(i);
    const std::string path = root + c.path;
    if (!ReadUntilWatched(path)) GTEST_SKIP() << "the temporary directory's file system reports no changes";
    c.change(root);
    SleepMs(1);
    EXPECT_EQ(ReadTextWhole(path), c.bytes);
    EXPECT_EQ(ReadTextWhole(path), c.bytes);
  }
}

// What other programs do beside the watched path wakes no wait and costs the next open no
// stat: files in the directories above it and beside it whose rights or times are set,
// files made and removed above it.
TEST_F(DosFileTest, WorkBesideAWatchedTextFileIsNotHeard) {
  const std::string board = dir_ + "/top/board";
  const std::string path = board + "/prompt.txt";
  std::filesystem::create_directories(board);
  std::ofstream(path, std::ios::binary) << "frame one\r\n";
  for (const std::string& name : {dir_ + "/busy.tmp", dir_ + "/top/node.sem", board + "/sibling.txt"})
    std::ofstream(name, std::ios::binary) << "x";
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  char resolved[PATH_MAX];
  const bool no_links = ::realpath(dir_.c_str(), resolved) != nullptr && dir_ == resolved;
  struct Case {
    const char* what;
    void (*change)(const std::string& dir);
    bool entries;  // a change of a directory's entries above the file's own
  };
  using std::filesystem::perms;
  const Case cases[] = {
      {"a file above: its rights", [](const std::string& d) {
         std::filesystem::permissions(d + "/busy.tmp", perms::owner_read, std::filesystem::perm_options::replace);
       }, false},
      {"a file above: its times", [](const std::string& d) {
         ::utimensat(AT_FDCWD, (d + "/top/node.sem").c_str(), nullptr, 0);
       }, false},
      {"a file beside: its rights", [](const std::string& d) {
         std::filesystem::permissions(d + "/top/board/sibling.txt", perms::owner_read, std::filesystem::perm_options::replace);
       }, false},
      {"a file made and removed above", [](const std::string& d) {
         std::ofstream(d + "/top/node.new", std::ios::binary) << "x";
         std::filesystem::remove(d + "/top/node.new");
       }, true},
  };
  if (!ReadUntilWatched(path)) GTEST_SKIP() << "the temporary directory's file system reports no changes";
  for (const Case& c : cases) {
    if (c.entries && !no_links) continue;  // through a link every entry on the way is watched
    SCOPED_TRACE(c.what);
    c.change(dir_);
    SleepMs(1);
    EXPECT_TRUE(FileUnchangedAsWatched(path));
    EXPECT_EQ(ReadTextWhole(path), "frame one\r\n");
  }
}

// A path that exists as written opens as written; one that does not is found ignoring
// case, in the middle as at the end.
TEST_F(DosFileTest, APathOpensAsWrittenOrIgnoringCase) {
  std::filesystem::create_directories("Board/Doors");
  std::ofstream("Board/Doors/Prompt.txt", std::ios::binary) << "lower";
  std::ofstream("Board/Doors/PROMPT.TXT", std::ios::binary) << "upper";
  struct Case {
    const char* dos_path;
    const char* bytes;
  };
  const Case cases[] = {
      {"Board\\Doors\\Prompt.txt", "lower"},
      {"Board\\Doors\\PROMPT.TXT", "upper"},
      {"BOARD\\doors\\prompt.txt", "upper"},  // the first in byte order
      {"board\\Doors\\Prompt.txt", "lower"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_path);
    int handle = -1;
    ASSERT_EQ(DosOpen(c.dos_path, kOpenRead | kShareCompat, handle), kDosOk);
    char buffer[16];
    std::size_t done = 0;
    ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, done), kDosOk);
    EXPECT_EQ(std::string(buffer, done), c.bytes);
    EXPECT_EQ(DosClose(handle), kDosOk);
  }
  int handle = -1;
  EXPECT_EQ(DosOpen("Board\\Nowhere\\Prompt.txt", kOpenRead | kShareCompat, handle), kDosPathNotFound);
  EXPECT_EQ(DosOpen("Board\\Doors\\Missing.txt", kOpenRead | kShareCompat, handle), kDosFileNotFound);
}

TEST_F(DosFileTest, FailuresGiveTheDosErrorNumbers) {
  MakeDir("dir");
  MakeFile("locked.txt", "x");
  ::chmod(Path("locked.txt").c_str(), 0444);
  int handle = -1;
  EXPECT_EQ(DosOpen("missing.txt", kOpenRead, handle), kDosFileNotFound);
  // A failed open leaves the handle at -1, which later tests use to tell whether there is
  // something to close.
  EXPECT_EQ(handle, -1);
  // A missing directory and a missing last name give different numbers; a file used as a directory
  // counts as a missing path.
  EXPECT_EQ(DosOpen("nodir\\file.txt", kOpenRead, handle), kDosPathNotFound);
  EXPECT_EQ(DosOpen("locked.txt\\file.txt", kOpenRead, handle), kDosPathNotFound);
  EXPECT_EQ(DosOpen("dir", kOpenRead, handle), kDosAccessDenied);  // a directory
  // Neither value is a mode DOS knows: access codes end at 2 in the low digit and share modes at 4
  // in the high one.
  EXPECT_EQ(DosOpen("locked.txt", 0x03, handle), kDosInvalidAccess);
  EXPECT_EQ(DosOpen("locked.txt", 0x70, handle), kDosInvalidAccess);
  EXPECT_EQ(DosCreate("nodir\\new.txt", handle), kDosPathNotFound);
  EXPECT_EQ(DosCreate("dir", handle), kDosAccessDenied);
  EXPECT_EQ(DosDelete("missing.txt"), kDosFileNotFound);
  EXPECT_EQ(DosDelete("nodir\\missing.txt"), kDosPathNotFound);
  EXPECT_EQ(DosDelete("dir"), kDosAccessDenied);
  EXPECT_EQ(DosRename("missing.txt", "other.txt"), kDosFileNotFound);
  // Permission bits do not hold root back, so these refusals can be checked only where the bits
  // count.
  if (PermissionsApply()) {
    EXPECT_EQ(DosOpen("LOCKED.TXT", kOpenReadWrite, handle), kDosAccessDenied);
    EXPECT_EQ(DosCreate("locked.txt", handle), kDosAccessDenied);
    // The refused create must not have emptied the file.
    EXPECT_EQ(FileBytes("locked.txt"), "x");
  }
  ASSERT_EQ(DosOpen("LOCKED.TXT", kOpenRead, handle), kDosOk);
  EXPECT_EQ(DosClose(handle), kDosOk);
}

TEST_F(DosFileTest, RenameAndDelete) {
  MakeFile("Old.txt", "1");
  MakeFile("taken.txt", "2");
  // A plain POSIX rename would silently replace the target, so the refusal has to come from
  // DosRename. The target is found although its case differs.
  EXPECT_EQ(DosRename("OLD.TXT", "TAKEN.TXT"), kDosAccessDenied);  // never replaces
  EXPECT_EQ(FileBytes("taken.txt"), "2");
  EXPECT_EQ(DosRename("old.txt", "nodir\\new.txt"), kDosPathNotFound);
  // The new name is free, so it is stored with the capitals given here.
  ASSERT_EQ(DosRename("old.txt", "New.Txt"), kDosOk);
  EXPECT_EQ(FileBytes("New.Txt"), "1");
  EXPECT_EQ(DosDelete("NEW.TXT"), kDosOk);
  EXPECT_FALSE(FileExists("New.Txt"));
}

TEST_F(DosFileTest, ShareModesConflictBetweenOpensOfOneProcess) {
  UseTestClock(2026, 3, 5, 9, 7, 2);  // a refused read tries again for a second: on this clock at once
  struct Case {
    std::uint8_t first, second;
    int result;
  } cases[] = {
      {kOpenRead | kShareDenyWrite, kOpenRead | kShareDenyWrite, kDosOk},
      {kOpenRead | kShareDenyWrite, kOpenReadWrite | kShareDenyAll, kDosAccessDenied},
      {kOpenReadWrite | kShareDenyAll, kOpenRead | kShareDenyWrite, kDosAccessDenied},
      {kOpenRead | kShareDenyAll, kOpenRead | kShareDenyAll, kDosAccessDenied},  // read-only
      {kOpenRead | kShareDenyRead, kOpenRead | kShareDenyWrite, kDosAccessDenied},
      {kOpenRead | kShareDenyNone, kOpenReadWrite | kShareDenyAll, kDosOk},
      {kOpenReadWrite | kShareCompat, kOpenReadWrite | kShareDenyAll, kDosOk},
      {kOpenReadWrite | kShareDenyAll, kOpenRead | kShareDenyNone, kDosOk},
  };
  MakeFile("UserOn.BBS", "record");
  for (const auto& c : cases) {
    int first = -1, second = -1;
    ASSERT_EQ(DosOpen("useron.bbs", c.first, first), kDosOk);
    EXPECT_EQ(DosOpen("USERON.BBS", c.second, second), c.result)
        << std::hex << int(c.first) << " then " << int(c.second);
    if (second >= 0) DosClose(second);
    DosClose(first);
    // Closing gives the lock back.
    ASSERT_EQ(DosOpen("useron.bbs", c.second, second), kDosOk);
    DosClose(second);
  }
}

TEST_F(DosFileTest, CreateDoesNotEmptyAFileHeldWithAShareMode) {
  MakeFile("ExitInfo.BBS", "session");
  int reader = -1, handle = -1;
  ASSERT_EQ(DosOpen("exitinfo.bbs", kOpenRead | kShareDenyWrite, reader), kDosOk);
  // The refusal has to come before the file is cut to nothing, or the reader would lose its data.
  EXPECT_EQ(DosCreate("EXITINFO.BBS", handle), kDosAccessDenied);
  EXPECT_EQ(FileBytes("ExitInfo.BBS"), "session");
  DosClose(reader);
  ASSERT_EQ(DosCreate("EXITINFO.BBS", handle), kDosOk);
  // The create takes no lock of its own: other opens go on as before.
  ASSERT_EQ(DosOpen("exitinfo.bbs", kOpenRead | kShareDenyAll, reader), kDosOk);
  DosClose(reader);
  DosClose(handle);
}

// Another program on the board locking a file the POSIX way: a child process that takes
// an fcntl record lock over the whole file and holds it until told to go.
class OtherProgramLock {
 public:
  // Takes the lock at once; taken() says whether it stood.
  OtherProgramLock(const std::string& path, short type) {
    // The ready pipe brings the child's answer back, and the go pipe keeps the child waiting. If a
    // pipe cannot be made, pid_ and go_ stay at -1 and taken() is false.
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    // A child is needed because fcntl locks belong to a process: a second lock taken here would
    // replace the first instead of conflicting with it.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      // Opened for both directions because a read lock needs a readable descriptor and a write
      // lock a writable one.
      const int fd = ::open(path.c_str(), O_RDWR);
      // Start and length stay zero, and a zero length means up to the end of the file, however
      // long it is.
      struct flock whole {};
      whole.l_type = type;
      whole.l_whence = SEEK_SET;
      // F_SETLK answers at once where F_SETLKW would wait, so a conflict comes back as "n".
      const char answer = fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
      [[maybe_unused]] ssize_t n = ::write(ready[1], &answer, 1);
      char byte;
      // Blocks until the parent closes its end of the go pipe. The child has closed its own copy
      // of that end, or this read would never see the end of the pipe. Its exit then gives the
      // lock back.
      n = ::read(go[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char answer = 'n';
    // Waits until the child has tried the lock, so the constructor returns with the outcome
    // settled. If the child dies first, the read gives 0 bytes and the lock counts as not taken.
    taken_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~OtherProgramLock() {
    // Must come before waitpid: the child exits only once this end is closed, and waiting first
    // would hang.
    if (go_ >= 0) ::close(go_);
    // Once the child is reaped its lock is gone, so a test can open the file right after this
    // object ends.
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool taken() const { return taken_; }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool taken_ = false;
};

TEST_F(DosFileTest, ShareModesAndOtherProgramsFcntlLocksStandAgainstEachOther) {
  UseTestClock(2026, 3, 5, 9, 7, 2);
  struct Case {
    std::uint8_t mode;
    short other;
    bool conflict;
  } cases[] = {
      {kOpenRead | kShareDenyWrite, F_RDLCK, false},
      {kOpenRead | kShareDenyWrite, F_WRLCK, true},
      {kOpenReadWrite | kShareDenyAll, F_RDLCK, true},
      {kOpenRead | kShareDenyAll, F_RDLCK, true},  // a read-only open that denies all
      {kOpenWrite | kShareDenyWrite, F_WRLCK, true},  // a write-only open that denies writing
      {kOpenReadWrite | kShareDenyNone, F_WRLCK, false},
  };
  MakeFile("ExitInfo.BBS", "session");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.mode) << (c.other == F_RDLCK ? " read" : " write"));
    int handle = -1;
    {  // the other program first
      const OtherProgramLock other(Path("ExitInfo.BBS"), c.other);
      ASSERT_TRUE(other.taken());
      EXPECT_EQ(DosOpen("EXITINFO.BBS", c.mode, handle), c.conflict ? kDosAccessDenied : kDosOk);
      if (handle >= 0) DosClose(handle);
    }
    // The door first.
    ASSERT_EQ(DosOpen("EXITINFO.BBS", c.mode, handle), kDosOk);
    EXPECT_EQ(OtherProgramLock(Path("ExitInfo.BBS"), c.other).taken(), !c.conflict);
    DosClose(handle);
    EXPECT_TRUE(OtherProgramLock(Path("ExitInfo.BBS"), c.other).taken());  // closing gives it back
  }
}

// A board's tool renaming a new LASTCALL.BBS over the one a door opens holds its lock for a
// moment: the door's read waits that out instead of ending with run-time error 5. A lock
// that stays still refuses the read, after about a second; a write is refused at once.
TEST_F(DosFileTest, AReadOpenWaitsOutAMomentarySharingViolation) {
  using namespace std::chrono_literals;
  MakeFile("LastCall.BBS", "records");
  auto tool = std::make_unique<OtherProgramLock>(Path("LastCall.BBS"), F_WRLCK);
  ASSERT_TRUE(tool->taken());
  std::thread renamed([&tool] {
    std::this_thread::sleep_for(300ms);
    tool.reset();
  });
  int handle = -1;
  EXPECT_EQ(DosOpen("LASTCALL.BBS", kOpenRead | kShareDenyWrite, handle), kDosOk);
  renamed.join();
  if (handle >= 0) DosClose(handle);

  UseTestClock(2026, 3, 5, 9, 7, 2);
  const OtherProgramLock stays(Path("LastCall.BBS"), F_WRLCK);
  ASSERT_TRUE(stays.taken());
  const std::int64_t before = SteadyMs();
  EXPECT_EQ(DosOpen("LASTCALL.BBS", kOpenRead | kShareDenyWrite, handle), kDosAccessDenied);
  const std::int64_t waited_ms = SteadyMs() - before;
  EXPECT_GE(waited_ms, 900);
  EXPECT_LE(waited_ms, 1500);
  EXPECT_EQ(DosOpen("LASTCALL.BBS", kOpenReadWrite | kShareDenyAll, handle), kDosAccessDenied);
  EXPECT_EQ(SteadyMs() - before, waited_ms);
}

class FindTest : public TempDirTest {
 protected:
  // Lays out one entry for each rule of the search: mixed case, a name without an extension, a
  // leading dot, a file without write permission, and a directory with something in it.
  void SetUp() override {
    TempDirTest::SetUp();
    MakeFile("Alpha.TXT", "12345");
    MakeFile("beta.txt");
    MakeFile("readme");
    MakeFile(".hidden");
    MakeFile("locked.txt");
    ::chmod(Path("locked.txt").c_str(), 0444);
    MakeDir("SubDir");
    MakeFile("SubDir/inner.dat");
  }

  static std::vector<std::string> Names(const std::string& pattern, std::uint8_t attr) {
    std::vector<std::string> names;
    SearchRec rec;
    // Stops at the first result other than kDosOk, so a search that fails and one that finds
    // nothing both give an empty list.
    for (int r = FindFirst(pattern, attr, rec); r == kDosOk; r = FindNext(rec))
      names.push_back(rec.name);
    return names;
  }
};

TEST_F(FindTest, NamesAndAttributeMask) {
  using V = std::vector<std::string>;
  // The mask adds kinds of entries to the plain files: hidden files and directories need their
  // bit, while a read-only file is listed even with 0. Names come in byte order, the dot (2Eh)
  // before capitals and capitals before small letters. Both "*" and "*.*" match readme, which has
  // no dot.
  struct Case {
    const char* pattern;
    std::uint8_t attr;
    V names;
  } cases[] = {
      {"*.*", 0, V{"Alpha.TXT", "beta.txt", "locked.txt", "readme"}},
      {"*", 0, V{"Alpha.TXT", "beta.txt", "locked.txt", "readme"}},
      {"*.txt", 0, V{"Alpha.TXT", "beta.txt", "locked.txt"}},
      {"?ETA.TXT", 0, V{"beta.txt"}},
      {"alpha", 0, V{}},  // the whole name must match
      {"alpha.*", 0, V{"Alpha.TXT"}},
      {"README.*", 0, V{"readme"}},
      {"*.*", kAttrReadOnly | kAttrArchive, V{"Alpha.TXT", "beta.txt", "locked.txt", "readme"}},
      {"*.*", kAttrHidden, V{".hidden", "Alpha.TXT", "beta.txt", "locked.txt", "readme"}},
      {"*.*", kAttrDirectory,
       V{".", "..", "Alpha.TXT", "SubDir", "beta.txt", "locked.txt", "readme"}},
      {"subdir", 0, V{}},
      {"subdir", kAttrDirectory, V{"SubDir"}},
      {"*.*", kAttrAnyFile,
       V{".", "..", ".hidden", "Alpha.TXT", "SubDir", "beta.txt", "locked.txt", "readme"}},
      {"*.*", kAttrVolumeId, V{}},
      {"SUBDIR\\*.*", 0, V{"inner.dat"}},  // the directory part found ignoring case
  };
  for (const auto& c : cases)
    EXPECT_EQ(Names(c.pattern, c.attr), c.names) << c.pattern << " " << int(c.attr);
}

TEST_F(FindTest, EntriesCarryAttributesAndSizes) {
  SearchRec rec;
  ASSERT_EQ(FindFirst("ALPHA.TXT", 0, rec), kDosOk);
  EXPECT_EQ(rec.name, "Alpha.TXT");
  EXPECT_EQ(rec.size, 5);
  EXPECT_EQ(rec.attr, kAttrArchive);
  // The upper 16 bits of a DOS time stamp hold the date, the lower ones the time of day.
  EXPECT_NE(rec.time >> 16, 0u);  // a date
  // The pattern has no wildcard and matched one file, so the search is already at its end.
  EXPECT_EQ(FindNext(rec), kDosNoMoreFiles);
  ASSERT_EQ(FindFirst("subdir", kAttrDirectory, rec), kDosOk);
  EXPECT_EQ(rec.attr, kAttrDirectory);
  EXPECT_EQ(rec.size, 0);
  ASSERT_EQ(FindFirst(".hidden", kAttrHidden, rec), kDosOk);
  // The leading dot alone makes the file hidden; the archive bit is set as for other files.
  EXPECT_EQ(rec.attr, kAttrHidden | kAttrArchive);
  if (PermissionsApply()) {
    ASSERT_EQ(FindFirst("locked.txt", 0, rec), kDosOk);
    // Mode 0444 has no write permission, which shows as the read-only attribute.
    EXPECT_EQ(rec.attr, kAttrReadOnly | kAttrArchive);
  }
}

TEST_F(FindTest, PlacesAndFailures) {
  SetDrive('C', dir_);
  std::filesystem::current_path(Path("SubDir"));
  EXPECT_EQ(Names("C:\\subdir\\*.DAT", 0), std::vector<std::string>{"inner.dat"});
  EXPECT_EQ(Names("C:*.*", 0), std::vector<std::string>{"inner.dat"});  // C's current directory
  // The backslash leads to the root of the current drive. That is C, whose directory holds
  // beta.txt, and not SubDir, where the process stands.
  EXPECT_EQ(Names("\\beta.txt", 0), std::vector<std::string>{"beta.txt"});
  EXPECT_EQ(Names("..\\b*", 0), std::vector<std::string>{"beta.txt"});
  SearchRec rec;
  // A missing directory is a path error, while a directory without a match just reports no more
  // files.
  EXPECT_EQ(FindFirst("missing\\*.*", kAttrAnyFile, rec), kDosPathNotFound);
  EXPECT_EQ(FindFirst("nothing.*", kAttrAnyFile, rec), kDosNoMoreFiles);
  // A DOS root has no "." and "..".
  SearchRec root;
  // Drive E is not set, so this lists the host's "/".
  ASSERT_EQ(FindFirst("E:\\*.*", kAttrDirectory, root), kDosOk);
  // FindFirst has already filled root, so the entry is checked before the next one is fetched.
  do {
    EXPECT_NE(root.name, ".");
    EXPECT_NE(root.name, "..");
  } while (FindNext(root) == kDosOk);
}

using DosEnvTest = CleanStateTest;

TEST_F(DosEnvTest, GetEnvReadsTheEnvironment) {
  ::setenv("TUVO_TEST_VARIABLE", "C:\\RA", 1);
  // The value comes back with its backslash unchanged.
  EXPECT_EQ(GetEnv("TUVO_TEST_VARIABLE"), "C:\\RA");
  ::unsetenv("TUVO_TEST_VARIABLE");
  EXPECT_EQ(GetEnv("TUVO_TEST_VARIABLE"), "");
  // An empty name and a name with an equals sign cannot name a variable; both give an empty
  // string, as an unset variable does.
  EXPECT_EQ(GetEnv(""), "");
  EXPECT_EQ(GetEnv("A=B"), "");
}

}  // namespace
