// DOS services on Linux: files with share modes, directory search, the current directory,
// the environment and the program's own path.
//
// Paths stay DOS texts above this layer. At this boundary "\" becomes "/", a drive letter
// "X:" maps to the directory in TUVO_DRIVE_X (the root when unset), and every component that
// does not exist as written is matched case-insensitively, so "ExitInfo.BBS" finds
// "EXITINFO.BBS" or "exitinfo.bbs". A new file is created with its name as written.
// Names are CP437 above this layer and UTF-8 on disk: platform/dos_names.h turns them, both
// ways (a name the code page cannot show comes up with "?" and still opens).
// A path beginning with "\" starts at the current drive's root: the directory of the
// drive holding the current directory, else "/".
// Share modes are open-file-description locks (platform/share_lock.h), held by the open
// itself (so two opens in one process conflict, as under DOS) and honoured by the board's
// other programs' fcntl locks: deny write = shared lock, deny all and deny read =
// exclusive lock, deny none and compatibility = none. A conflicting open fails with error 5,
// as DOS does; so does a create that would empty a file another open holds with a lock.
// A file opened for reading with deny write or deny all (nobody may change it meanwhile) is
// read ahead 64 KiB at a time, so small reads cost no system call each; a seek, a write, a
// truncate or the close gives back what was read ahead, and the position is always the one
// the program has read to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// DOS error numbers, as INT 21h returns them (and as the run time reports them).
enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInvalidAccess = 12,
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosSeekError = 25,
};

// Open modes (INT 21h function 3Dh, AL): bits 0-2 access, bits 4-6 sharing.
inline constexpr std::uint8_t kOpenRead = 0x00;
inline constexpr std::uint8_t kOpenWrite = 0x01;
inline constexpr std::uint8_t kOpenReadWrite = 0x02;
inline constexpr std::uint8_t kShareCompat = 0x00;
inline constexpr std::uint8_t kShareDenyAll = 0x10;
inline constexpr std::uint8_t kShareDenyWrite = 0x20;
inline constexpr std::uint8_t kShareDenyRead = 0x30;
inline constexpr std::uint8_t kShareDenyNone = 0x40;

// File attributes for directory search.
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;   // on Linux: a name starting with "."
inline constexpr std::uint8_t kAttrSystem = 0x04;   // never set on Linux
inline constexpr std::uint8_t kAttrVolumeId = 0x08; // never found on Linux
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;
inline constexpr std::uint8_t kAttrAnyFile = 0x3F;

// The Linux path for a DOS path: drive mapping, separators, case-insensitive matching of
// each component that does not exist as written (components that match nothing stay as
// written, so a new file gets the name the program gave).
std::string HostPath(std::string_view dos_path);
// The DOS text for a Linux path ("/" becomes "\"); the inverse of HostPath. An absolute
// path inside a drive's directory (TUVO_DRIVE_X set) gets that drive ("X:\rest"); any other
// absolute path is "\path", or, while the current directory lies on a set drive (so that
// "\" means that drive's root), "Y:\path" with the first unset drive Y (C to Z, then A, B).
std::string DosPathOf(std::string_view host_path);

// Opens with a DOS open mode: access in bits 0-2, the share mode in bits 4-6. An open that
// another open's share mode stands against fails with error 5; one for reading first tries
// again for about a second, sleeping between tries (a board's tool replacing the file holds
// it only for that long).
int DosOpen(std::string_view path, std::uint8_t open_mode, int& handle);
int DosCreate(std::string_view path, int& handle);  // create or truncate, read and write
// DosCreate for a file in a directory others can write to: a symbolic link in the file's
// place is not followed (so no file elsewhere is emptied or written through it), and
// anything but a plain file there is refused; both fail with 5.
int DosCreateInSharedDir(std::string_view path, int& handle);
int DosRead(int handle, void* buffer, std::size_t count, std::size_t& got);
int DosWrite(int handle, const void* buffer, std::size_t count, std::size_t& written);
// Reads of the handle are served from blocks of a few KiB read at once, as the run time's
// text files read theirs: the file is asked once per block instead of once per line buffer.
// What another program writes into the file meanwhile is seen from the next block on.
void DosReadInBlocks(int handle);
int DosSeek(int handle, std::int64_t position);  // from the start
int DosFilePos(int handle, std::int64_t& position);
int DosFileSize(int handle, std::int64_t& size);
int DosTruncate(int handle);  // cut the file at the current position
int DosClose(int handle);
int DosDelete(std::string_view path);
// Appends bytes at the end of a file, creating it when missing, with one open, one write
// and one close: processes appending to the same file (nodes sharing a log) never interleave
// their lines or cut the file, and nothing stays open between lines. The line goes in whole
// or not at all: what a full disk or the file size limit let through is cut off again, so
// the next line never starts in the middle of this one. Returns 0 or a DOS error (a short
// write is error 5); system_error, when given, gets the system's reason (errno).
int DosAppendLine(std::string_view path, std::string_view bytes, int* system_error = nullptr);
int DosRename(std::string_view from, std::string_view to);

struct SearchRec {
  std::uint8_t attr = 0;
  std::int64_t size = 0;
  std::uint32_t time = 0;  // packed DOS date and time
  std::string name;        // as on disk, in CP437
  // search state
  std::string host_dir;
  std::string pattern;
  std::uint8_t wanted = 0;
  std::size_t next_index = 0;
  std::vector<std::string> entries;  // the directory's names at FindFirst, in byte order
};

// Finds directory entries matching a DOS wildcard pattern ("*", "?") case-insensitively
// over the whole name ("*.*" and "NAME.*" also match names without an extension); the
// directory part goes through HostPath. Normal files are always found; hidden, system and
// directory entries only when their bit is in attr ("." and ".." are directories, found
// outside the root). Read-only = no write permission for this process; files carry the
// archive bit. Returns 0, or 18 (no more files) / 3 (path not found).
int FindFirst(std::string_view pattern, std::uint8_t attr, SearchRec& rec);
int FindNext(SearchRec& rec);

// The current directory as a DOS text (without a final "\" unless it is a root).
std::string GetCurrentDir();
int ChangeDir(std::string_view path);

// An environment variable's value in CP437 (from the environment's UTF-8); empty when it is
// not set.
std::string GetEnv(std::string_view name);

// The program's own path as DOS gives it in parameter 0: the real executable (so that the
// program directory is right whatever the current directory), as a DOS text.
std::string ProgramPath();

// Closes every file this layer still has open (their share locks go with them), as the end
// of a process would: for a run that starts the program again in the same process.
void ResetDosFiles();
