// tuvo-console: lists the doors that serve their sysop's screen on a socket
// (TUVO_CONSOLE=socket), and attaches to one.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "attach.h"
#include "node_socket.h"
#include "platform/info_options.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: tuvo-console [--dir DIR]... [NODE | SOCKET]\n"
    "Lists the running doors that serve their sysop's screen on a socket, or attaches to one.\n"
    "\n"
    "Without NODE, one line per running node: line, caller, speed, minutes left, what the\n"
    "caller is doing, and the socket. With a node number (or a socket's path) the terminal\n"
    "shows that node's screen and status area; every key goes to the door as the sysop's\n"
    "(function keys, Alt keys, arrows: the hot keys and chat work as at the node).\n"
    "Ctrl-] detaches and leaves the door and its caller running. One sysop at a time can be\n"
    "attached to a node; a second is refused.\n"
    "\n"
    "Sockets are looked for in each --dir DIR, in $RA/tuvo, and in $XDG_RUNTIME_DIR/tuvo\n"
    "(else /tmp/tuvo-<uid>).\n"
    "\n"
    "  --dir DIR   look for node sockets in DIR too\n"
    "  --help      this text\n"
    "  --version   the version\n";

// Asks each socket in turn and skips those that give no valid status, so a socket file left
// without a door does not show. A silent door can hold the list up for the whole status wait.
// Finding nothing still counts as success.
int ListNodes(const std::vector<std::string>& dirs) {
  const std::vector<std::string> sockets = NodeSockets(dirs);
  int shown = 0;
  for (const std::string& path : sockets) {
    const auto status = QueryNode(path);
    if (!status) continue;
    // The heading waits for the first door that answers, so an empty list prints only the message
    // below.
    if (shown++ == 0) std::printf("%-5s %-24s %-7s %-5s %-28s %s\n", "Line", "Caller", "Speed", "Time", "Activity", "Socket");
    // The precision in %-24.24s cuts as well as pads: a 30-character caller shows its first 24
    // characters and the later columns stay aligned.
    std::printf("%-5d %-24.24s %-7s %-5s %-28.28s %s\n", status->line, status->caller.c_str(), status->speed.c_str(),
                status->time_left.c_str(), status->activity.c_str(), path.c_str());
  }
  if (shown == 0) std::printf("No door is serving its console here.\n");
  return 0;
}

// A node number names node<N>.sock in the first directory that has a live one.
std::string SocketOfNode(const std::string& node, const std::vector<std::string>& dirs) {
  // A slash marks a path, which is used as given: "./node3.sock" is a path, while "3" becomes
  // node3.sock in each directory in turn. An empty result means that no directory had it.
  if (node.find('/') != std::string::npos) return node;
  for (const std::string& dir : dirs) {
    const std::string path = dir + "/node" + node + ".sock";
    if (access(path.c_str(), F_OK) == 0) return path;
  }
  return {};
}

}  // namespace

// Reads all the arguments before touching a socket, then lists the nodes or attaches to one. Exit
// status 2 means a bad command line, and 1 that the node was not found, did not connect or did not
// answer as a door.
int main(int argc, char** argv) {
  if (AnswerInfoOption(argc, argv, "tuvo-console", kHelp)) return 0;
  std::vector<std::string> given;
  std::string node;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A --dir with nothing after it fails this test and, starting with a dash, the next one too,
    // so it is reported as unknown. A second node argument ends there as well.
    if (arg == "--dir" && i + 1 < argc) {
      given.push_back(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && node.empty()) {
      node = arg;
    } else {
      std::fprintf(stderr, "tuvo-console: unknown argument %s (see --help)\n", arg.c_str());
      return 2;
    }
  }
  const std::vector<std::string> dirs = SocketDirectories(given);
  if (node.empty()) return ListNodes(dirs);

  const std::string path = SocketOfNode(node, dirs);
  if (path.empty()) {
    std::fprintf(stderr, "tuvo-console: no socket for node %s (see tuvo-console without arguments)\n", node.c_str());
    return 1;
  }
  std::string error;
  const int fd = ConnectToNode(path, error);
  if (fd < 0) {
    std::fprintf(stderr, "tuvo-console: %s\n", error.c_str());
    return 1;
  }
  // The status line has to be taken off the stream before attaching, or it would be handled as
  // part of the door's answer. It also supplies the line number shown in the notices, which a bare
  // socket path does not give.
  const auto status = ReadNodeStatus(fd, path);
  if (!status) {
    std::fprintf(stderr, "tuvo-console: %s: not a door's console\n", path.c_str());
    close(fd);
    return 1;
  }
  return AttachToNode(fd, status->line, path);
}
