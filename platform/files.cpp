// The run time's disk files: the text-file device for disk files and the untyped and record
// files, over the DOS services. Failures come back as the run time numbers them (the DOS
// numbers for open failures; 100 read, 101 write, 103 not open).
#include <filesystem>
#include <limits>
#include <string>

#include "platform/dos.h"
#include "platform/runtime.h"

std::uint8_t FileMode = 2;

namespace {

// The last operation on a named file that failed, for the log line of a run-time error.
struct FileFailure {
  int error = 0;
  std::string operation;
  std::string name;  // the DOS text
};
FileFailure g_last_failure;
std::string g_run_error_file;  // what IoCheck took for the run-time error it raised

int Noted(const char* operation, const std::string& name, int error) {
  if (error != 0) g_last_failure = {error, operation, name};
  return error;
}

// ---- The disk device of text files -------------------------------------------------------

std::uint16_t BufferCapacity(const TextRec& f) {
  const std::uint16_t room = static_cast<std::uint16_t>(f.buffer.size());
  return f.buf_size == 0 || f.buf_size > room ? room : f.buf_size;
}

[[gnu::hot]] int DiskInput(TextRec& f) {
  std::size_t got = 0;
  f.buf_pos = f.buf_end = 0;
  if (DosRead(f.handle, f.buffer.data(), BufferCapacity(f), got) != kDosOk) return kErrDiskRead;
  f.buf_end = static_cast<std::uint16_t>(got);
  return 0;
}

int DiskOutput(TextRec& f) {
  const std::size_t count = f.buf_pos;
  f.buf_pos = 0;
  if (count == 0) return 0;
  std::size_t written = 0;
  if (DosWrite(f.handle, f.buffer.data(), count, written) != kDosOk || written < count)
    return kErrDiskWrite;
  return 0;
}

int DiskClose(TextRec& f) {
  const int error = DosClose(f.handle);
  f.handle = -1;
  return error == kDosOk ? 0 : kErrFileNotOpen;
}

// Opening for appending: the existing file, written at its end. A Ctrl-Z in the last
// 128 bytes marks the old end of the text, so the new text goes there instead of behind it.
int OpenAtEnd(TextRec& f) {
  int handle = -1;
  if (const int error = DosOpen(f.name, kOpenReadWrite | kShareCompat, handle); error != kDosOk)
    return error;
  std::int64_t size = 0;
  DosFileSize(handle, size);
  const std::int64_t tail_start = size > 128 ? size - 128 : 0;
  std::array<std::uint8_t, 128> tail{};
  std::size_t got = 0;
  std::int64_t end = size;
  if (DosSeek(handle, tail_start) == kDosOk &&
      DosRead(handle, tail.data(), static_cast<std::size_t>(size - tail_start), got) == kDosOk) {
    for (std::size_t i = 0; i < got; ++i) {
      if (tail[i] == 0x1A) {
        end = tail_start + static_cast<std::int64_t>(i);
        break;
      }
    }
  }
  if (DosSeek(handle, end) != kDosOk || (end < size && DosTruncate(handle) != kDosOk)) {
    DosClose(handle);
    return kErrAccessDenied;
  }
  f.handle = handle;
  return 0;
}

int DiskOpen(TextRec& f) {
  f.handle = -1;
  int error = 0;
  switch (f.mode) {
    case kFmInput:  // text files are read with plain read access, whatever FileMode says
      error = DosOpen(f.name, kOpenRead | kShareCompat, f.handle);
      break;
    case kFmOutput:
      error = DosCreate(f.name, f.handle);
      break;
    case kFmInOut:
      error = OpenAtEnd(f);
      break;
    default:
      return kErrFileNotOpen;
  }
  if (error != 0) {
    f.handle = -1;
    return Noted(f.mode == kFmOutput ? "create" : "open", f.name, error);
  }
  if (f.mode == kFmInput) {
    DosReadInBlocks(f.handle);  // the 128-byte buffer refilled without a system call each time
    f.inout_func = DiskInput;
  } else {
    f.mode = kFmOutput;
    f.inout_func = DiskOutput;
  }
  // A disk file is written when its buffer fills and when it is closed, not after every
  // write statement.
  f.flush_func = nullptr;
  f.close_func = DiskClose;
  return 0;
}

// ---- Untyped and record files --------------------------------------------------------------

bool IsOpen(const FileRec& f) { return f.mode == kFmInOut && f.handle >= 0; }

int OpenFile(FileRec& f, std::uint16_t rec_size, bool create) {
  if (IsOpen(f)) FileClose(f);
  if (rec_size == 0) return kDosInvalidAccess;
  int handle = -1;
  const int error = create ? DosCreate(f.name, handle) : DosOpen(f.name, FileMode, handle);
  if (error != kDosOk) return error;
  f.handle = handle;
  f.mode = kFmInOut;
  f.rec_size = rec_size;
  return 0;
}

// The byte count of a number of records, when it fits.
bool RecordBytes(const FileRec& f, std::size_t records, std::size_t& bytes) {
  if (records > std::numeric_limits<std::size_t>::max() / f.rec_size) return false;
  bytes = records * f.rec_size;
  return true;
}

}  // namespace

void AssignText(TextRec& f, std::string_view dos_path) {
  f = TextRec{};
  f.name = std::string(dos_path);
  f.open_func = DiskOpen;
}

void AssignFile(FileRec& f, std::string_view dos_path) {
  f = FileRec{};
  f.name = std::string(dos_path);
}

int FileReset(FileRec& f, std::uint16_t rec_size) { return Noted("open", f.name, OpenFile(f, rec_size, false)); }

int FileRewrite(FileRec& f, std::uint16_t rec_size) { return Noted("create", f.name, OpenFile(f, rec_size, true)); }

int FileClose(FileRec& f) {
  if (!IsOpen(f)) return kErrFileNotOpen;
  DosClose(f.handle);
  f.handle = -1;
  f.mode = kFmClosed;
  return 0;
}

namespace {

int ReadRecords(FileRec& f, void* buffer, std::size_t records, std::size_t* got) {
  if (got != nullptr) *got = 0;
  if (!IsOpen(f)) return kErrFileNotOpen;
  std::size_t bytes = 0;
  if (!RecordBytes(f, records, bytes)) return kErrDiskRead;
  std::size_t read = 0;
  if (DosRead(f.handle, buffer, bytes, read) != kDosOk) return kErrDiskRead;
  if (got != nullptr) {
    *got = read / f.rec_size;
    return 0;
  }
  return read < bytes ? kErrDiskRead : 0;
}

int WriteRecords(FileRec& f, const void* buffer, std::size_t records) {
  if (!IsOpen(f)) return kErrFileNotOpen;
  std::size_t bytes = 0;
  if (!RecordBytes(f, records, bytes)) return kErrDiskWrite;
  std::size_t written = 0;
  if (DosWrite(f.handle, buffer, bytes, written) != kDosOk || written < bytes) return kErrDiskWrite;
  return 0;
}

}  // namespace

int FileBlockRead(FileRec& f, void* buffer, std::size_t records, std::size_t* got) {
  return Noted("read", f.name, ReadRecords(f, buffer, records, got));
}

int FileBlockWrite(FileRec& f, const void* buffer, std::size_t records) {
  return Noted("write", f.name, WriteRecords(f, buffer, records));
}

int FileSeek(FileRec& f, std::int64_t record) {
  if (!IsOpen(f)) return kErrFileNotOpen;
  if (record < 0 || record > std::numeric_limits<std::int64_t>::max() / f.rec_size)
    return kDosSeekError;
  return DosSeek(f.handle, record * f.rec_size);
}

int FileSizeRecords(FileRec& f, std::int64_t& records) {
  records = 0;
  if (!IsOpen(f)) return kErrFileNotOpen;
  std::int64_t size = 0;
  if (const int error = DosFileSize(f.handle, size); error != kDosOk) return error;
  records = size / f.rec_size;
  return 0;
}

int FileErase(FileRec& f) { return Noted("delete", f.name, DosDelete(f.name)); }

void ResetFileMode() { FileMode = 2; }

void TakeFileFailure(int error) {
  const FileFailure& last = g_last_failure;
  g_run_error_file.clear();
  if (last.error != error) return;
  std::error_code ignored;
  const std::filesystem::path path = std::filesystem::absolute(HostPath(last.name), ignored);
  g_run_error_file = last.operation + " " + (path.empty() ? HostPath(last.name) : path.lexically_normal().string());
}

std::string FileFailureText() { return g_run_error_file; }

void ResetFileFailure() {
  g_last_failure = {};
  g_run_error_file.clear();
}
