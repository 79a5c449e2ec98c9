// Any bytes as LASTCALL.BBS to be changed, and as the drop files tuvo-lastcall reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "doorkit/session/lastcall_update.h"

namespace {

// Aborts instead of using assert, so a failed check still stops the fuzzer when NDEBUG is defined.
void Check(bool ok) {
  if (!ok) std::abort();
}

void Update(std::string_view file, const LastCallEntry& entry) {
  for (const LastCallEvent event : {LastCallEvent::kLogon, LastCallEvent::kLogoff}) {
    const LastCallUpdate u = UpdateLastCalls(file, entry, event, "12:34", 3);
    Check(u.bytes.has_value() == u.error.empty());
    if (u.bytes) Check(u.bytes->size() % kLastCallBytes == 0 && u.bytes->size() <= 3 * kLastCallBytes);
    // A refusal needs a cause: a partial record in the file or an entry without a name. An empty
    // file counts as whole records.
    if (!u.bytes) Check(file.size() % kLastCallBytes != 0 || entry.name.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  LastCallEntry known;
  // With a name set, only the file's length can excuse a refusal.
  known.name = "Anna Berg";
  Update(bytes, known);
  for (const auto& caller : {CallerFromDoor32(bytes), CallerFromDoorSys(bytes), CallerFromDorInfo(bytes), CallerFromExitInfo(bytes)}) {
    Check(caller.entry.has_value() == caller.error.empty());
    if (caller.entry) {
      Check(caller.entry->name.size() <= kLastCallNameWidth && caller.entry->listed.size() <= kLastCallNameWidth);
      Check(caller.entry->location.size() <= kLastCallLocationWidth);
      // Starting from no records, a caller that has a name must be accepted for both events.
      Update({}, *caller.entry);
    }
  }
  return 0;
}
