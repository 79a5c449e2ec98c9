// The temporary file a new board file is written to before it is renamed over the old one.
// Its name is its own (path + ".XXXXXX.tmp", created exclusively), so a file left by a run
// that was killed never stands in a later run's way; SIGTERM, SIGHUP and SIGINT remove it
// before the program ends by the signal as it would have.
#pragma once

#include <sys/types.h>

#include <string>

// Installs the removal on SIGTERM, SIGHUP and SIGINT. Once, at the program's start.
void RemoveTempFileOnSignals();

// Creates the temporary file beside path with the given mode; its descriptor, or -1 with
// errno set. The name is kept for removal until the file is renamed or removed.
int CreateTempFile(const std::string& path, mode_t mode);
const std::string& TempFilePath();

// Renames the temporary file over path (false with errno set), or removes it.
bool RenameTempFile(const std::string& path);
void RemoveTempFile();
