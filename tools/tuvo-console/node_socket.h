// The client's side of a door's console socket: where the sockets are, what a door says of
// its node, and the connection itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct NodeStatus {
  std::string path;  // the socket
  int line = 0;
  std::string caller, speed, activity, time_left;
};

// The directories to look in: the ones given, $RA/tuvo, then the user's runtime directory
// ($XDG_RUNTIME_DIR/tuvo, else /tmp/tuvo-<uid>), each once.
std::vector<std::string> SocketDirectories(const std::vector<std::string>& given);

// Every node*.sock in those directories.
std::vector<std::string> NodeSockets(const std::vector<std::string>& dirs);

// Connects to a door's socket (-1 and the reason in error when it cannot). A socket that is
// not to be trusted (tools/tuvo-console/socket_trust.h) is refused before a byte is read or
// sent; refused then says so.
int ConnectToNode(const std::string& path, std::string& error, bool* refused = nullptr);

// Reads the door's first line (at most 2 s) and parses it; nullopt when it is not a door's.
std::optional<NodeStatus> ReadNodeStatus(int fd, const std::string& path);

// The whole status query: connect, read the line, say "list", close. A socket refused as
// untrusted is named on standard error.
std::optional<NodeStatus> QueryNode(const std::string& path);
