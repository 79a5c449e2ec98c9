#include "door/last_callers.h"

#include "door/draw_char.h"
#include "doorkit/door.h"
#include "platform/runtime.h"

namespace {

template <std::size_t N>
void DrawText(const BoundedText<N>& text, int first_column, int screen_row) {
  // Never past N, which the text keeps anyway: GCC 12 at -O3 cannot see it (-Warray-bounds).
  for (std::size_t i = 0; i < text.size() && i < N; ++i) {
    const int colour = i == 0 ? 15 : i == 1 ? 7 : 8;
    DrawCharAt(text[i], colour, first_column + static_cast<int>(i), screen_row);
  }
}

}  // namespace

std::uint16_t RecordSpeed(const LastCallRecord& record) { return record.Speed(); }

LastCallListRow BuildListRow(const LastCallRecord& record) {
  LastCallListRow row;
  // The fields' length bytes are cut to their capacities, so a read stays in the field.
  row.name = record.Listed().view();
  row.location = record.Location().view();
  row.count = IntToText(record.Calls());
  row.time1 = record.LogonTime().view();
  row.time2 = record.LogoffTime().view();
  const std::uint16_t speed = RecordSpeed(record);
  row.speed = speed == 0 ? Text("Local") : IntToText(speed);
  return row;
}

void DrawListRow(const LastCallListRow& row, int screen_row) {
  DrawText(row.name, kListColumns[0], screen_row);
  DrawText(row.location, kListColumns[1], screen_row);
  DrawText(row.count, kListColumns[2], screen_row);
  DrawText(row.time1, kListColumns[3], screen_row);
  DrawText(row.time2, kListColumns[4], screen_row);
  DrawText(row.speed, kListColumns[5], screen_row);
}

void ShowLastCallers(std::string_view path, bool no_local) {
  FileRec file;
  AssignFile(file, path);
  FileMode = kOpenRead | kShareDenyWrite;
  const int open_error = FileReset(file, kLastCallRecordSize);
  FileMode = kOpenReadWrite;
  IoCheck(open_error);
  std::int64_t records = 0;
  IoCheck(FileSizeRecords(file, records));

  // Eleven turns, newest first; every record left out lends the loop one more turn, so older
  // records fill the rows and none is read twice.
  int rows_shown = 0;
  std::int64_t left_out = 0;
  for (std::int64_t turn = records - 1; turn >= records - kLastCallRows - left_out; --turn) {
    if (turn < 0) break;
    LastCallRecord record;
    IoCheck(FileSeek(file, turn));
    IoCheck(FileBlockRead(file, record.data(), 1));
    if (no_local && RecordSpeed(record) == 0) {
      ++left_out;
      continue;
    }
    DrawListRow(BuildListRow(record), kFirstListRow + rows_shown);
    ++rows_shown;
  }
  IoCheck(FileClose(file));
}
