// The run time of the original compiler, as the programs rely on it: the standard input and
// output as text-file records with a replaceable device, text files on disk, untyped and
// record files, exit procedures, Halt and run-time errors.
//
// Ending the program: Halt(errorlevel) and RunError(number) unwind (as a C++ exception) to
// RunProgram, which runs the exit procedures exactly once, last registered first, and
// returns the errorlevel as the process exit code.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---- Text-file records ----------------------------------------------------------------

inline constexpr std::uint16_t kFmClosed = 0xD7B0;
inline constexpr std::uint16_t kFmInput = 0xD7B1;
inline constexpr std::uint16_t kFmOutput = 0xD7B2;
inline constexpr std::uint16_t kFmInOut = 0xD7B3;

// Run-time error numbers for failed file operations.
inline constexpr int kErrFileNotFound = 2;
inline constexpr int kErrPathNotFound = 3;
inline constexpr int kErrAccessDenied = 5;
inline constexpr int kErrDiskRead = 100;
inline constexpr int kErrDiskWrite = 101;
inline constexpr int kErrFileNotAssigned = 102;
inline constexpr int kErrFileNotOpen = 103;
inline constexpr int kErrNotOpenForInput = 104;
inline constexpr int kErrNotOpenForOutput = 105;
inline constexpr int kErrRangeCheck = 201;
inline constexpr int kErrUserBreak = 255;  // also the status line's row-out-of-range stop

struct TextRec;
// A device function: returns 0, or an I/O error number that the run time raises.
using TextFunc = int (*)(TextRec&);

// One text file. The device functions decide where the bytes go: the run time fills the
// 128-byte buffer on output and calls inout when it is full and flush at the end of every
// write statement; on input inout refills the buffer (buf_pos .. buf_end).
struct TextRec {
  std::uint16_t mode = kFmClosed;
  std::uint16_t buf_size = 128;
  std::uint16_t buf_pos = 0;
  std::uint16_t buf_end = 0;
  TextFunc open_func = nullptr;
  TextFunc inout_func = nullptr;
  TextFunc flush_func = nullptr;
  TextFunc close_func = nullptr;
  std::array<std::uint8_t, 16> user_data{};
  int handle = -1;   // DOS handle for disk files
  std::string name;  // DOS path for disk files; empty for a device
  std::array<std::uint8_t, 128> buffer{};
  // A lone LF ends a line too: for the files a board on Linux writes (`echo 2 > FILE`).
  // Off for files whose lone LF is a character of the line.
  bool lf_ends_line = false;
};

// The standard input and output files. At program start both use the screen library's
// device: output drawn on the local screen, input read as a line from the local keyboard.
extern TextRec StdInput;
extern TextRec StdOutput;

// Sets a record up for the screen library's device (closed; open with TextReset/TextRewrite).
void AssignCrt(TextRec& f);
// Sets a record up for a disk file (closed).
void AssignText(TextRec& f, std::string_view dos_path);

// Opening and closing; each returns 0 or an I/O error number (use IoCheck to raise it).
int TextReset(TextRec& f);    // open for input
int TextRewrite(TextRec& f);  // create for output
int TextAppend(TextRec& f);   // open for output at the end
int TextClose(TextRec& f);

// One write statement: the bytes through the buffer, then the flush function. A record not
// open for output raises run-time error 105 (103 when closed).
void TextWrite(TextRec& f, std::string_view bytes);
void TextWriteLn(TextRec& f, std::string_view bytes = {});  // with the line end CR LF
void TextFlush(TextRec& f);

// Reading: Ctrl-Z (1Ah) or the physical end is the end of the file. A line ends at CR; an
// LF right after it belongs to the line end. With lf_ends_line a lone LF ends a line too.
// Refills an input buffer that has been read to its end; false at the end of the file.
bool RefillTextBuffer(TextRec& f);
// A byte is read at a time, so the reads of a buffer that still holds bytes are inline.
inline bool FillInput(TextRec& f) { return f.buf_pos < f.buf_end || RefillTextBuffer(f); }
inline std::uint8_t TextReadChar(TextRec& f) {  // at the end of the file: 1Ah
  if (!FillInput(f)) return 0x1A;
  const std::uint8_t ch = f.buffer[f.buf_pos];
  if (ch != 0x1A) ++f.buf_pos;
  return ch;
}
inline bool TextEof(TextRec& f) { return !FillInput(f) || f.buffer[f.buf_pos] == 0x1A; }
inline bool TextEoln(TextRec& f) {  // CR (or LF) next, or the end of the file
  if (TextEof(f)) return true;
  const std::uint8_t next = f.buffer[f.buf_pos];
  return next == 0x0D || (next == 0x0A && f.lf_ends_line);
}
std::string TextReadLn(TextRec& f);     // the rest of the line (at most 255 bytes kept), line end skipped

// ---- Untyped and record files ---------------------------------------------------------

struct FileRec {
  int handle = -1;
  std::uint16_t mode = kFmClosed;
  std::uint16_t rec_size = 128;
  std::string name;
};

// The open mode that FileReset uses (the run time's FileMode variable): 2, read and write.
extern std::uint8_t FileMode;

void AssignFile(FileRec& f, std::string_view dos_path);
// What the run-time error IoCheck raised came from: the operation on a named file that
// failed with that number just before, and the file's Linux path ("open
// /srv/bbs/LASTCALL.BBS", UTF-8); empty when the error came from elsewhere.
std::string FileFailureText();
// IoCheck's half: takes the last failed file operation when it failed with error.
void TakeFileFailure(int error);
void ResetFileFailure();
int FileReset(FileRec& f, std::uint16_t rec_size);    // open an existing file with FileMode
int FileRewrite(FileRec& f, std::uint16_t rec_size);  // create or truncate
int FileClose(FileRec& f);
// Whole records; a short read of the last record is error 100 unless got is asked for.
int FileBlockRead(FileRec& f, void* buffer, std::size_t records, std::size_t* got = nullptr);
int FileBlockWrite(FileRec& f, const void* buffer, std::size_t records);
int FileSeek(FileRec& f, std::int64_t record);
int FileSizeRecords(FileRec& f, std::int64_t& records);
int FileErase(FileRec& f);

// Raises the run-time error for a failed operation: IoCheck(FileReset(f, 118)).
void IoCheck(int error);

// ---- Program end ----------------------------------------------------------------------

struct ErrorLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// The exit code the program is ending with; valid inside exit procedures.
extern int ExitCode;
// Set when a run-time error ends the program (the original's ErrorAddr); an exit procedure
// may clear it to stop the run time's own "Runtime error" message.
extern bool ErrorAddrSet;
extern ErrorLocation ErrorAddr;

[[noreturn]] void Halt(int errorlevel);
// Ends the program with a run-time error. The location says where; without one the run
// time uses the error number as offset in segment 0.
[[noreturn]] void RunError(int number);
[[noreturn]] void RunError(int number, ErrorLocation where);

// Registers a procedure to run at the end of the program; the last registered runs first.
// An exit procedure may itself call Halt or RunError: the rest of the chain still runs.
void AddExitProc(std::function<void()> proc);

// The program's parameters as DOS gives them (0 is the program's own path).
int ParamCount();
std::string ParamStr(int index);

// Runs main_flow as the program: sets the parameters, runs the flow, catches every way out
// (Halt, RunError, a C++ exception as run-time error 255), runs the exit procedures exactly
// once, prints "Runtime error N at SSSS:OOOO." to the standard output when a run-time error
// ended it and no exit procedure cleared ErrorAddrSet, and returns the exit code.
int RunProgram(int argc, char** argv, void (*main_flow)());
// RunProgram with the parameters as ResetRunTime set them (parameter 0 included), for tests
// that run a whole flow from a program directory of their own.
int RunProgramFlow(void (*main_flow)());

// For tests: forget exit procedures and end state, set the parameters.
void ResetRunTime(std::vector<std::string> params = {});
// FileMode back to 2 (read and write).
void ResetFileMode();
