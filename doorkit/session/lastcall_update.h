// Writing LASTCALL.BBS where the board keeps none (tools/lastcall, run from the board's logon
// and logoff events); the records are doorkit/session/lastcall_image.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doorkit/session/lastcall_image.h"


struct LastCallEntry {
  std::uint8_t node = 1;
  std::string name;      // the caller's real name
  std::string listed;    // what the list shows: the handle, else the name
  std::string location;
  std::uint16_t speed = 0;
  std::optional<std::int32_t> calls;  // when the drop file knows it
};

enum class LastCallEvent { kLogon, kLogoff };

struct LastCallUpdate {
  std::optional<std::string> bytes;  // the whole new file
  std::string error;
};

// The file after one event, from its bytes and the time of day "HH:MM".
// Logon appends a record with the logon time. Logoff completes the newest record of the
// same caller and node that has no logoff time yet; without one (a board that has no logon
// event) it appends a record with only the logoff time. A caller's calls, when the entry
// does not know them, are those of the file's records of that name plus this one. At most
// keep records stay, the oldest dropped. A file that is not whole records, or an entry
// whose texts do not fit their fields, gives an error and no bytes. The entry's texts come
// from callers (a handle is chosen by the caller on most boards) and doors write them through
// their text device, so their control bytes are stored in caret notation ("Bob^KX"), cut to
// the field where that makes them longer.
LastCallUpdate UpdateLastCalls(std::string_view file, const LastCallEntry& entry, LastCallEvent event,
                               std::string_view time_of_day, std::size_t keep);

// The caller a drop file names (its texts cut to the record's fields), or an error.
struct LastCallCaller {
  std::optional<LastCallEntry> entry;
  std::string error;
};
LastCallCaller CallerFromDoor32(std::string_view bytes);
LastCallCaller CallerFromDoorSys(std::string_view bytes);
LastCallCaller CallerFromDorInfo(std::string_view bytes);
LastCallCaller CallerFromExitInfo(std::string_view bytes);
