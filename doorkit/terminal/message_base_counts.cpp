/*
 * Opens a message base file, takes one figure from it and returns it as decimal text. Both readers
 * share one open helper and answer "0" when it fails, but a later read or size error closes the
 * file first and then raises a run-time error.
 */
#include "doorkit/terminal/message_base_counts.h"

#include <array>
#include <cstdint>

#include "doorkit/session/session.h"
#include "doorkit/text/text_helpers.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace {

constexpr std::uint16_t kMsgInfoRecord = 6;
constexpr std::uint16_t kUserRecord = 1016;
constexpr std::uint8_t kReadDenyWrite = kOpenRead | kShareDenyWrite;  // 20h
constexpr std::uint8_t kDefaultMode = kOpenReadWrite | kShareCompat;  // 2

bool OpenInMessageBase(FileRec& f, const char* name, std::uint16_t record_size) {
  // FileReset takes its access mode from this global, so it is set before the open and put back on
  // success and failure alike; otherwise later opens would inherit it.
  FileMode = kReadDenyWrite;
  AssignFile(f, WithBackslash(Session().BbsConfigRecord.MsgBaseDir()).str() + name);
  const bool opened = FileReset(f, record_size) == 0;
  FileMode = kDefaultMode;
  return opened;
}

}  // namespace

Text MessageInfoWord(std::size_t offset) {
  FileRec f;
  if (!OpenInMessageBase(f, "MsgInfo.Bbs", 1)) return "0";
  std::array<std::uint8_t, kMsgInfoRecord> record{};
  std::size_t got = 0;
  // A file shorter than one record holds only the words it has; the rest show as 0.
  if (const int error = FileBlockRead(f, record.data(), record.size(), &got); error != 0) {
    FileClose(f);
    RunError(error);
  }
  IoCheck(FileClose(f));
  if (offset + 2 > got) return "0";
  // Low byte first: bytes 2Ch 01h give 300.
  return IntToText(record[offset] | (record[offset + 1] << 8));
}

Text UserCount() {
  FileRec f;
  if (!OpenInMessageBase(f, "Users.Bbs", kUserRecord)) return "0";
  std::int64_t records = 0;
  if (const int error = FileSizeRecords(f, records); error != 0) {
    FileClose(f);
    RunError(error);
  }
  IoCheck(FileClose(f));
  return IntToText(records > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(records));
}
