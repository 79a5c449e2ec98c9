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
#include "platform/visible_text.h"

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

// A field of the listing in its visible form, padded to width characters (not bytes: a
// name may hold UTF-8). A longer one is shown whole: cut, it could end inside a "\xHH".
std::string Column(const std::string& text, std::size_t width) {
  std::string out = VisibleText(text);
  // Counts characters by skipping UTF-8 continuation bytes, which have the form 10xxxxxx: "é" is
  // the bytes C3 A9 and adds one to shown, not two.
  std::size_t shown = 0;
  for (unsigned char c : out) shown += (c & 0xC0) != 0x80;
  // The comparison has to come first: both values are unsigned, so for a longer text width - shown
  // would wrap round to a huge count.
  if (shown < width) out.append(width - shown, ' ');
  return out;
}

// Asks the sockets one after another, so a door that accepts but stays silent holds up the listing
// until ReadNodeStatus gives up on it. A socket without a usable answer gets no row, and finding
// none still returns 0.
int ListNodes(const std::vector<std::string>& dirs) {
  const std::vector<std::string> sockets = NodeSockets(dirs);
  int shown = 0;
  for (const std::string& path : sockets) {
    const auto status = QueryNode(path);
    if (!status) continue;
    // The heading waits for the first node that answers, so an empty listing is a single sentence
    // and not a bare heading.
    if (shown++ == 0) std::printf("%-5s %-24s %-7s %-5s %-28s %s\n", "Line", "Caller", "Speed", "Time", "Activity", "Socket");
    // Column does the padding because printf counts a width such as %-24s in bytes. The widths
    // here have to match those of the heading.
    std::printf("%-5d %s %s %s %s %s\n", status->line, Column(status->caller, 24).c_str(),
                Column(status->speed, 7).c_str(), Column(status->time_left, 5).c_str(),
                Column(status->activity, 28).c_str(), VisibleText(path).c_str());
  }
  if (shown == 0) std::printf("No door is serving its console here.\n");
  return 0;
}

// A node number names node<N>.sock in the first directory that has a live one.
std::string SocketOfNode(const std::string& node, const std::vector<std::string>& dirs) {
  // A slash marks a path, which is used as given and skips the directory search.
  if (node.find('/') != std::string::npos) return node;
  for (const std::string& dir : dirs) {
    const std::string path = dir + "/node" + node + ".sock";
    // F_OK asks only whether the name exists; whether a door answers there shows in ConnectToNode.
    if (access(path.c_str(), F_OK) == 0) return path;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerInfoOption(argc, argv, "tuvo-console", kHelp)) return 0;
  std::vector<std::string> given;
  std::string node;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A --dir with nothing after it fails this test and, starting with a dash, ends in the usage
    // error with status 2. So does a second NODE, since node is then no longer empty.
    if (arg == "--dir" && i + 1 < argc) {
      given.push_back(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && node.empty()) {
      node = arg;
    } else {
      std::fprintf(stderr, "tuvo-console: unknown argument %s (see --help)\n", VisibleText(arg).c_str());
      return 2;
    }
  }
  const std::vector<std::string> dirs = SocketDirectories(given);
  if (node.empty()) return ListNodes(dirs);

  const std::string path = SocketOfNode(node, dirs);
  if (path.empty()) {
    std::fprintf(stderr, "tuvo-console: no socket for node %s (see tuvo-console without arguments)\n", VisibleText(node).c_str());
    return 1;
  }
  std::string error;
  const int fd = ConnectToNode(path, error);
  if (fd < 0) {
    std::fprintf(stderr, "tuvo-console: %s\n", VisibleText(error).c_str());
    return 1;
  }
  // The status line must be taken off the connection before the attach, which treats all it reads
  // from fd as the door's screen or its refusal.
  const auto status = ReadNodeStatus(fd, path);
  if (!status) {
    std::fprintf(stderr, "tuvo-console: %s: not a door's console\n", VisibleText(path).c_str());
    close(fd);
    return 1;
  }
  // AttachToNode closes fd on each of its ways out, so it is not closed here.
  return AttachToNode(fd, *status);
}
