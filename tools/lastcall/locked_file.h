// Changing a board file that doors read while other nodes may change it too. The new
// contents are written to a temporary file beside it and renamed over it, so a reader sees
// the old file or the new one, never half of either. The kit's exclusive lock (the one a DOS
// "deny all" open takes, platform/share_lock.h) is held only for the rename, after a look
// that the file is still what the new contents were made from: a door that opens the file
// meanwhile is kept waiting for a moment, not for the whole change, and a change another
// node made in between is never lost (the change is made again from the newer file).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The new contents from the old ones (a missing file is empty), or nothing with error set.
using FileChange = std::function<std::optional<std::string>(std::string_view old_bytes, std::string& error)>;

// Waits up to wait_ms (sleeping between tries) for the lock. Returns false with error set
// when the file cannot be locked, read or replaced, or change refuses; the file is then as
// it was, and no temporary file is left.
bool ChangeLockedFile(const std::string& path, const FileChange& change, int wait_ms, std::string& error);
