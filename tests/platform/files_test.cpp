/*
 * Exercises DOS-style file access on real files in a temporary directory, through FileRec for
 * files of fixed-size records and TextRec for lines and characters. A record is given a name,
 * opened by a reset, rewrite or append, used, and closed; the name outlasts the close, so the
 * record can be opened again. Opening and closing return 0 or an error code. The global FileMode
 * decides how a reset opens a record file, so it must be set before that call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/runtime.h"
#include "support/temp_dir.h"

namespace {

// FileMode is global and outlives a test, so it is put back to 2 on both sides of each one.
// GoogleTest runs TearDown after a failed ASSERT too, so a test that stops halfway leaves no other
// mode behind.
class FilesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    FileMode = 2;
  }
  void TearDown() override {
    FileMode = 2;
    TempDirTest::TearDown();
  }
};

// ---- Record files ------------------------------------------------------------------------

TEST_F(FilesTest, RecordsAndAShortLastRecord) {
  FileRec f;
  AssignFile(f, "users.dat");
  ASSERT_EQ(FileRewrite(f, 1), 0);
  const std::string bytes = "0123456789abcdefghijKLMNOPQRSTxyz";  // three records of 10 and 3 bytes
  ASSERT_EQ(FileBlockWrite(f, bytes.data(), bytes.size()), 0);
  ASSERT_EQ(FileClose(f), 0);

  // Reopened with records of 10, the 33 bytes count as 33 / 10 = 3 whole records.
  ASSERT_EQ(FileReset(f, 10), 0);
  std::int64_t records = 0;
  ASSERT_EQ(FileSizeRecords(f, records), 0);
  EXPECT_EQ(records, 3);
  char buffer[40] = {};
  ASSERT_EQ(FileSeek(f, 1), 0);
  ASSERT_EQ(FileBlockRead(f, buffer, 1), 0);
  EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
  std::size_t got = 99;
  ASSERT_EQ(FileSeek(f, 0), 0);
  ASSERT_EQ(FileBlockRead(f, buffer, 4, &got), 0);
  EXPECT_EQ(got, 3u);  // whole records only
  EXPECT_EQ(std::string(buffer, 33), bytes);
  // Record 3 starts at byte 30, where 3 bytes are left. Without a count argument, getting fewer
  // records than asked is an error; with one, the read returns 0 and the count tells the
  // shortfall.
  ASSERT_EQ(FileSeek(f, 3), 0);
  EXPECT_EQ(FileBlockRead(f, buffer, 1), kErrDiskRead);  // the short last record
  ASSERT_EQ(FileSeek(f, 3), 0);
  ASSERT_EQ(FileBlockRead(f, buffer, 1, &got), 0);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(FileSeek(f, 5), 0);  // past the end, as DOS allows
  EXPECT_EQ(FileBlockRead(f, buffer, 1), kErrDiskRead);
  ASSERT_EQ(FileClose(f), 0);
}

TEST_F(FilesTest, RewriteEmptiesAndWritesAtRecordPositions) {
  MakeFile("Data.Bin", "old contents");
  FileRec f;
  AssignFile(f, "DATA.BIN");
  ASSERT_EQ(FileRewrite(f, 4), 0);
  std::int64_t records = -1;
  ASSERT_EQ(FileSizeRecords(f, records), 0);
  EXPECT_EQ(records, 0);
  ASSERT_EQ(FileBlockWrite(f, "aaaabbbb", 2), 0);
  // Record 1 starts at byte 1 * 4 = 4, so the two records written next replace bbbb and lengthen
  // the file from 8 to 12 bytes.
  ASSERT_EQ(FileSeek(f, 1), 0);
  ASSERT_EQ(FileBlockWrite(f, "BBBBcccc", 2), 0);
  ASSERT_EQ(FileClose(f), 0);
  EXPECT_EQ(FileBytes("Data.Bin"), "aaaaBBBBcccc");
}

TEST_F(FilesTest, ResetUsesTheFileMode) {
  MakeFile("ExitInfo.BBS", "x");
  FileRec reader, writer;
  AssignFile(reader, "exitinfo.bbs");
  AssignFile(writer, "EXITINFO.BBS");
  FileMode = 0x20;  // read, deny write
  ASSERT_EQ(FileReset(reader, 1), 0);
  EXPECT_EQ(FileBlockWrite(reader, "y", 1), kErrDiskWrite);  // opened for reading only
  FileMode = 0x12;  // read and write, deny all
  // The reader is still open and denies writers, so this open fails even within one process. Once
  // the reader closes, the same call with the same mode succeeds.
  EXPECT_EQ(FileReset(writer, 1), kErrAccessDenied);
  ASSERT_EQ(FileClose(reader), 0);
  ASSERT_EQ(FileReset(writer, 1), 0);
  ASSERT_EQ(FileBlockWrite(writer, "y", 1), 0);
  ASSERT_EQ(FileClose(writer), 0);
  EXPECT_EQ(FileBytes("ExitInfo.BBS"), "y");
}

TEST_F(FilesTest, FailedRecordFileOperations) {
  MakeDir("dir");
  MakeFile("readonly.dat", "r");
  ::chmod(Path("readonly.dat").c_str(), 0444);
  FileRec f;
  char buffer[4];
  AssignFile(f, "missing.dat");
  EXPECT_EQ(FileReset(f, 1), kErrFileNotFound);
  EXPECT_EQ(FileErase(f), kErrFileNotFound);
  AssignFile(f, "nodir\\file.dat");
  EXPECT_EQ(FileReset(f, 1), kErrPathNotFound);
  EXPECT_EQ(FileRewrite(f, 1), kErrPathNotFound);
  AssignFile(f, "dir");
  EXPECT_EQ(FileReset(f, 1), kErrAccessDenied);
  if (PermissionsApply()) {
    AssignFile(f, "readonly.dat");
    EXPECT_EQ(FileReset(f, 1), kErrAccessDenied);  // FileMode 2 wants to write
  }
  AssignFile(f, "never.dat");
  EXPECT_EQ(FileBlockRead(f, buffer, 1), kErrFileNotOpen);
  EXPECT_EQ(FileBlockWrite(f, buffer, 1), kErrFileNotOpen);
  EXPECT_EQ(FileSeek(f, 0), kErrFileNotOpen);
  std::int64_t records = 0;
  EXPECT_EQ(FileSizeRecords(f, records), kErrFileNotOpen);
  EXPECT_EQ(FileClose(f), kErrFileNotOpen);
}

TEST_F(FilesTest, EraseRemovesTheFileFoundIgnoringCase) {
  MakeFile("Node1.Act", "busy");
  FileRec f;
  AssignFile(f, "NODE1.ACT");
  ASSERT_EQ(FileErase(f), 0);
  EXPECT_FALSE(FileExists("Node1.Act"));
}

// ---- Text files --------------------------------------------------------------------------

std::vector<std::string> ReadLines(TextRec& f) {
  std::vector<std::string> lines;
  while (!TextEof(f)) lines.push_back(TextReadLn(f));
  return lines;
}

// CR alone ends a line, and an LF right after it belongs to that end; an LF elsewhere is an
// ordinary character. So CR CR LF makes two empty lines, and a line end at the end of the file
// adds no empty line.
TEST_F(FilesTest, TextLinesEndAtCrAndCtrlZEndsTheFile) {
  using V = std::vector<std::string>;
  // Lengths near 128 split a line end across two pieces: 127 letters and the CR fill the first, so
  // the LF must be swallowed from the second. Of the 300 letters, the 45 beyond 255 are dropped
  // and do not become a line of their own.
  struct Case {
    std::string bytes;
    V lines;
  } cases[] = {
      {"one\rtwo\r\nthree", V{"one", "two", "three"}},
      {"lone\nfeed\r\n", V{"lone\nfeed"}},
      {"\r\n\r\n", V{"", ""}},
      {"\r\r\n", V{"", ""}},
      {"text\r\n\x1A" "after\r\n", V{"text"}},
      {"cut\x1Ahere", V{"cut"}},
      // the LF in the next 128-byte piece
      {std::string(127, 'a') + "\r\nnext", V{std::string(127, 'a'), "next"}},
      {std::string(128, 'b') + "\r\n", V{std::string(128, 'b')}},
      {std::string(300, 'c') + "\rend", V{std::string(255, 'c'), "end"}},  // 255 kept
      {"", V{}},
  };
  for (const auto& c : cases) {
    MakeFile("veldran.pmt", c.bytes);
    TextRec f;
    AssignText(f, "VELDRAN.PMT");
    ASSERT_EQ(TextReset(f), 0);
    EXPECT_EQ(ReadLines(f), c.lines) << c.bytes.substr(0, 40);
    EXPECT_EQ(TextClose(f), 0);
  }
}

TEST_F(FilesTest, AFileALinuxProgramWroteEndsItsLinesAtLfToo) {
  using V = std::vector<std::string>;
  struct Case {
    std::string bytes;
    V lines;
  } cases[] = {
      {"one\ntwo\n", V{"one", "two"}},
      {"\n\n", V{"", ""}},
      {"unix\nthen dos\r\nand mac\rend", V{"unix", "then dos", "and mac", "end"}},
      {std::string(128, 'f') + "\nnext", V{std::string(128, 'f'), "next"}},  // the LF opens the next piece
      {"stop\x1A\nafter", V{"stop"}},
  };
  for (const auto& c : cases) {
    MakeFile("PAGESTAT.RA", c.bytes);
    TextRec f;
    AssignText(f, "PAGESTAT.RA");
    // Set before the open. CR still ends a line with this on, and CR LF stays one end, so mixed
    // line ends give no extra empty lines.
    f.lf_ends_line = true;
    ASSERT_EQ(TextReset(f), 0);
    EXPECT_EQ(ReadLines(f), c.lines) << c.bytes.substr(0, 40);
    EXPECT_EQ(TextClose(f), 0);
  }
}

TEST_F(FilesTest, TextCharactersStopAtCtrlZ) {
  MakeFile("a.txt", "ab\r\n\x1Azz");
  TextRec f;
  AssignText(f, "a.txt");
  ASSERT_EQ(TextReset(f), 0);
  std::string read;
  // Line ends come through as characters here. Four precede the Ctrl-Z, and reads five and six
  // both return the Ctrl-Z: it is not passed, so zz is never reached.
  for (int i = 0; i < 6; ++i) read += static_cast<char>(TextReadChar(f));
  EXPECT_EQ(read, "ab\r\n\x1A\x1A");
  EXPECT_TRUE(TextEof(f));
  EXPECT_TRUE(TextEoln(f));
  EXPECT_EQ(TextClose(f), 0);
}

TEST_F(FilesTest, TextWrittenAndAppended) {
  TextRec f;
  AssignText(f, "Capture.Log");
  const std::string long_line(300, 'x');
  ASSERT_EQ(TextRewrite(f), 0);
  TextWriteLn(f, "first");
  TextWriteLn(f, long_line);
  ASSERT_EQ(TextClose(f), 0);
  EXPECT_EQ(FileBytes("Capture.Log"), "first\r\n" + long_line + "\r\n");

  AssignText(f, "CAPTURE.LOG");
  ASSERT_EQ(TextAppend(f), 0);
  TextWrite(f, "more");
  ASSERT_EQ(TextClose(f), 0);
  EXPECT_EQ(FileBytes("Capture.Log"), "first\r\n" + long_line + "\r\nmore");
  EXPECT_FALSE(FileExists("CAPTURE.LOG"));
}

TEST_F(FilesTest, AppendWritesOverACtrlZAtTheEnd) {
  // These are 204 bytes, more than one 128-byte piece, with the first Ctrl-Z at offset 202.
  // Appending starts there, not at the end; otherwise a text read would stop at the Ctrl-Z and
  // miss the new line.
  MakeFile("log.txt", std::string(200, 'o') + "\r\n\x1A\x1A");
  TextRec f;
  AssignText(f, "log.txt");
  ASSERT_EQ(TextAppend(f), 0);
  TextWriteLn(f, "new");
  ASSERT_EQ(TextClose(f), 0);
  EXPECT_EQ(FileBytes("log.txt"), std::string(200, 'o') + "\r\nnew\r\n");
}

TEST_F(FilesTest, AppendNeedsAnExistingFile) {
  // Callers tell "appending to an existing file" from "created" by this failure.
  TextRec f;
  AssignText(f, "new.log");
  EXPECT_EQ(TextAppend(f), kErrFileNotFound);
  EXPECT_FALSE(FileExists("new.log"));
  EXPECT_EQ(f.mode, kFmClosed);
}

TEST_F(FilesTest, FailedTextFileOperations) {
  MakeFile("readonly.txt", "line\r\n");
  ::chmod(Path("readonly.txt").c_str(), 0444);
  TextRec f;
  AssignText(f, "missing.txt");
  EXPECT_EQ(TextReset(f), kErrFileNotFound);
  EXPECT_EQ(f.mode, kFmClosed);
  AssignText(f, "nodir\\file.txt");
  EXPECT_EQ(TextReset(f), kErrPathNotFound);
  EXPECT_EQ(TextRewrite(f), kErrPathNotFound);
  EXPECT_EQ(TextAppend(f), kErrPathNotFound);
  EXPECT_EQ(TextClose(f), kErrFileNotOpen);
  // Where permission bits do not apply, the rewrite would succeed and empty the file, and the read
  // of its line below would fail.
  if (PermissionsApply()) {
    AssignText(f, "readonly.txt");
    EXPECT_EQ(TextRewrite(f), kErrAccessDenied);
    EXPECT_EQ(TextAppend(f), kErrAccessDenied);
  }
  AssignText(f, "readonly.txt");
  FileMode = 0x12;  // text files are read whatever FileMode says
  ASSERT_EQ(TextReset(f), 0);
  EXPECT_EQ(TextReadLn(f), "line");
  EXPECT_ANY_THROW(TextWrite(f, "x"));  // not open for output: a run-time error
  EXPECT_EQ(TextClose(f), 0);
  EXPECT_ANY_THROW(TextReadChar(f));  // closed
}

}  // namespace
