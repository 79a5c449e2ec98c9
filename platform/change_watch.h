// Changes to one file seen without asking: an inotify watch on the file and on every
// directory above it, read in every wait. The text file the door keeps open (platform/dos.cpp)
// is taken again without a stat while the watch has heard of nothing since a stat found the
// file unchanged.
//
// Only on file systems whose changes the kernel reports itself: a file on a network file
// system can be changed by another machine, which inotify never hears of; such a file is
// asked with a stat at every open, as is a path relative to the current directory.
#pragma once

#include <sys/stat.h>

#include <string>

// Starts watching the file open as fd (file: its fstat) at the absolute path; a watch of
// the same file at the same path goes on. A new watch trusts nothing until FileFoundUnchanged.
void WatchFileChanges(const std::string& path, int fd, const struct stat& file);
// A stat found the watched file as it was: from now on the watch answers for it.
void FileFoundUnchanged(const std::string& path);
// True while path is watched, nothing was heard since the file was last found unchanged, and
// the last wait found the watch quiet. A change made since that wait is heard at the next.
bool FileUnchangedAsWatched(const std::string& path);
void StopWatchingFileChanges();

void ResetChangeWatch();
