/*
 * Finds the console sockets in a list of directories, connects to one and parses the tab-separated
 * status line the door sends first. ConnectToNode checks the socket's place before connecting and
 * its peer afterwards, and hands back an open descriptor that the caller must close.
 * ReadNodeStatus takes just the first line from that descriptor, so the same connection can go on
 * to an attach. QueryNode joins the two for the listing and closes the connection itself.
 */
#include "node_socket.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/visible_text.h"
#include "socket_trust.h"

namespace {

constexpr std::string_view kTag = "TUVO-CONSOLE 1";
constexpr int kStatusWaitMs = 2000;

// Compares the spelling only, so "/a" and "/a/" both stay. The first occurrence keeps its place in
// the order.
void AddOnce(std::vector<std::string>& dirs, std::string dir) {
  if (!dir.empty() && std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
}

// An empty field between two tabs is kept, so the later ones hold their positions: "a\t\tb" gives
// three fields.
std::vector<std::string> SplitTabs(const std::string& text) {
  std::vector<std::string> fields;
  std::stringstream in(text);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

}  // namespace

// The order is the order of search: where two directories hold the same node name, SocketOfNode
// takes the earlier one, so a --dir goes before the environment's directories.
std::vector<std::string> SocketDirectories(const std::vector<std::string>& given) {
  std::vector<std::string> dirs;
  for (const std::string& dir : given) AddOnce(dirs, dir);
  if (const char* ra = std::getenv("RA"); ra != nullptr && *ra != '\0') AddOnce(dirs, std::string(ra) + "/tuvo");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/') AddOnce(dirs, std::string(runtime) + "/tuvo");
  AddOnce(dirs, "/tmp/tuvo-" + std::to_string(geteuid()));
  return dirs;
}

std::vector<std::string> NodeSockets(const std::vector<std::string>& dirs) {
  std::vector<std::string> sockets;
  for (const std::string& dir : dirs) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) continue;
    std::vector<std::string> here;
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      // "node" and ".sock" make 9 characters, so the size test asks for at least one between them:
      // node1.sock passes, node.sock does not.
      if (name.rfind("node", 0) == 0 && name.size() > 9 && name.ends_with(".sock")) here.push_back(dir + "/" + name);
    }
    closedir(d);
    // Sorted within one directory, which keeps the directories in their order. The sort compares
    // text, so node10.sock comes before node2.sock.
    std::sort(here.begin(), here.end());
    sockets.insert(sockets.end(), here.begin(), here.end());
  }
  return sockets;
}

int ConnectToNode(const std::string& path, std::string& error, bool* refused) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its closing zero byte: with Linux's 108-byte sun_path, 107 bytes fit
  // and 108 do not.
  if (path.size() >= sizeof address.sun_path) {
    error = VisibleControlBytes(path) + ": too long for a socket path";
    return -1;
  }
  std::string why;
  // Reads why by reference, so it reports what the failed check has just written. It alone sets
  // refused, and only to true: the caller must start it at false to tell a refusal from a failed
  // connect.
  const auto refuse = [&](int fd) {
    error = VisibleControlBytes(path) + ": refused: " + VisibleControlBytes(why);
    if (refused != nullptr) *refused = true;
    if (fd >= 0) close(fd);
    return -1;
  };
  if (!SocketPlaceTrusted(path, why)) return refuse(-1);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // The errno text is taken before close, which could overwrite it.
    error = VisibleControlBytes(path) + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  if (!SocketPeerTrusted(fd, path, why)) return refuse(fd);
  return fd;
}

std::optional<NodeStatus> ReadNodeStatus(int fd, const std::string& path) {
  std::string line;
  // One deadline covers the whole line, so a door sending a byte now and then cannot stretch the
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStatusWaitMs);
  while (line.find('\n') == std::string::npos && line.size() < 1024) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupting signal goes back to the deadline check, which decides whether
    // to go on.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char c = 0;  // byte by byte: what follows the line is the screen, not ours to take
    const ssize_t n = read(fd, &c, 1);
    if (n <= 0) return std::nullopt;
    line += c;
  }
  // The loop ends with a newline or at 1024 bytes, so line is not empty here; one cut off at the
  // limit lacks the newline and is rejected.
  if (line.rfind(kTag, 0) != 0 || line.back() != '\n') return std::nullopt;
  line.pop_back();
  const std::vector<std::string> fields = SplitTabs(line);
  NodeStatus status;
  status.path = path;
  if (fields.size() >= 6) {
    status.line = std::atoi(fields[1].c_str());
    status.caller = fields[2];
    status.speed = fields[3] == "0" ? "local" : fields[3];
    status.activity = fields[4];
    status.time_left = fields[5];
  }
  return status;
}

std::optional<NodeStatus> QueryNode(const std::string& path) {
  std::string error;
  bool refused = false;
  const int fd = ConnectToNode(path, error, &refused);
  if (fd < 0) {
    // A dead door's socket is passed over in silence; one not to be trusted is named.
    if (refused) std::fprintf(stderr, "tuvo-console: %s\n", error.c_str());
    return std::nullopt;
  }
  std::optional<NodeStatus> status = ReadNodeStatus(fd, path);
  (void)send(fd, "list\n", 5, MSG_NOSIGNAL);
  close(fd);
  return status;
}
