/*
 * Decides whether a console socket may be used, in two steps that ConnectToNode runs around its
 * connect call. The first looks at the directory and the socket file, the second at the process on
 * the other end, which can be known only once connected. Both put the reason for a refusal in why
 * and leave it untouched on success.
 */
#include "socket_trust.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Goes by the effective user, the one whose rights the client runs with.
bool TrustedOwner(uid_t owner) { return owner == geteuid() || owner == 0; }

// Group or others may write: they could put a socket of their own in its place.
bool OthersMayWrite(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0; }

// "/a/b" gives "/a", "/b" gives "/", and a name without a slash gives ".", the current directory.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Owner(uid_t uid) { return "user " + std::to_string(uid); }

}  // namespace

bool SocketPlaceTrusted(const std::string& path, std::string& why) {
  const std::string dir = ParentOf(path);
  struct stat found {};
  if (lstat(dir.c_str(), &found) != 0) {
    why = "the directory " + dir + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(found.st_mode)) {
    why = dir + " is not a directory";
    return false;
  }
  if (!TrustedOwner(found.st_uid)) {
    why = "the directory " + dir + " belongs to " + Owner(found.st_uid) + ", not to you or root";
    return false;
  }
  // Mode 0755 passes; 0775 fails for the group, and 1777, as /tmp usually has, fails despite its
  // sticky bit.
  if (OthersMayWrite(found.st_mode)) {
    why = "other users can write in the directory " + dir;
    return false;
  }
  // lstat does not follow a symbolic link in the socket's place, so a link fails the S_ISSOCK test
  // even when it leads to a socket.
  if (lstat(path.c_str(), &found) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISSOCK(found.st_mode)) {
    why = "not a socket";
    return false;
  }
  if (!TrustedOwner(found.st_uid)) {
    why = "the socket belongs to " + Owner(found.st_uid) + ", not to you or root";
    return false;
  }
  if (OthersMayWrite(found.st_mode)) {
    why = "other users can write to the socket";
    return false;
  }
  return true;
}

// Needs a connected fd. The peer must match the file's owner exactly: for a socket owned by user
// 1000, even a peer running as root is refused.
bool SocketPeerTrusted(int fd, const std::string& path, std::string& why) {
  ucred peer{};
  socklen_t size = sizeof peer;
  struct stat found {};
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || stat(path.c_str(), &found) != 0) {
    why = std::string("cannot tell who serves it: ") + std::strerror(errno);
    return false;
  }
  // The door that made the socket owns it; anyone else listening behind it is not the door.
  if (peer.uid != found.st_uid || !TrustedOwner(peer.uid)) {
    why = "the program serving it runs as " + Owner(peer.uid) + ", not as the socket's owner";
    return false;
  }
  return true;
}
