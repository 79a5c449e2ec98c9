#include "doorkit/session/limits.h"

#include "doorkit/session/raconfig.h"
#include "doorkit/session/session.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace {

constexpr std::uint8_t kReadDenyWrite = kOpenRead | kShareDenyWrite;  // 20h
constexpr std::uint8_t kDefaultMode = kOpenReadWrite | kShareCompat;  // 2

bool OpenLimits(FileRec& f) {
  FileMode = kReadDenyWrite;
  AssignFile(f, "LIMITS.RA");
  bool opened = FileReset(f, LimitsRecordImage::kSize) == 0;
  if (!opened) {
    AssignFile(f, Session().BbsDir.str() + "LIMITS.RA");
    opened = FileReset(f, LimitsRecordImage::kSize) == 0;
  }
  FileMode = kDefaultMode;
  return opened;
}

}  // namespace

void ApplyLimits(std::uint16_t security) {
  ExitInfoImage& rec = Session().ExitInfoRecord;
  FileRec f;
  if (OpenLimits(f)) {
    LimitsRecordImage best;
    LimitsRecordImage record;
    std::int64_t size = 0;
    DosFileSize(f.handle, size);
    // Records until the end of the file; a final partial one is a short read, error 100.
    for (std::int64_t at = 0; at < size; at += LimitsRecordImage::kSize) {
      if (const int error = FileBlockRead(f, record.data(), 1); error != 0) {
        FileClose(f);
        RunError(error);
      }
      if (record.Level() > best.Level() && record.Level() <= security) best = record;
    }
    IoCheck(FileClose(f));
    const std::int32_t left = std::int32_t{best.MinutesPerDay()} - rec.MinutesUsed();
    // A negative MinutesUsed can push the difference past what the field holds; it must not
    // wrap round to no time at all.
    rec.SetTimeLeft(left <= 0 ? 1 : left > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(left));
    rec.SetSpeedLimit(best.SpeedValue(rec.BaudRate()));
  }
  rec.SetSecurity(security);
}
