// Whether a node's socket may be trusted before anything is read from it or typed into it.
// A socket another user made (in /tmp/tuvo-<uid> before the sysop's door did, or in a
// directory others can write) would show the sysop that user's screen, escape sequences and
// a fake password prompt included, and receive every key the sysop types. So the client
// holds the socket to what the door holds its own place to: the directory and the socket
// belong to this user or root and no one else can write them, and the process listening on
// it runs as the socket's owner.
#pragma once

#include <string>

// The directory and the socket file; false with the reason in why.
bool SocketPlaceTrusted(const std::string& path, std::string& why);
// The peer of a connected socket (SO_PEERCRED) against the socket file's owner.
bool SocketPeerTrusted(int fd, const std::string& path, std::string& why);
