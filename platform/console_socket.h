// The sysop's screen and keyboard for a node that runs without a terminal: the door serves
// its local screen on a Unix-domain stream socket, and a sysop attaches to it later from any
// terminal (tools/tuvo-console). An attached client gets the whole screen, then only what
// changed, exactly as the presenter draws for a terminal; its bytes are the sysop's keys.
//
// Every connection first receives one status line ("TUVO-CONSOLE 1 ...\n", the node's line,
// caller, speed, activity and time left, fields separated by tabs); a client that only lists
// nodes reads it and goes. One client at a time has the screen and the keyboard: a second is
// told so and closed. Only a peer with the door's own user id (or root) is accepted.
//
// The door never waits for a client: frames go out without blocking, one at a time; while a
// client does not read, the screen's changes collect in the shadow and the next frame brings
// it up to date (frames are lost, never queued). Without a client nothing costs more than
// the listening descriptor in the waits.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// The first line's tag and the tab-separated fields after it.
inline constexpr std::string_view kConsoleStatusTag = "TUVO-CONSOLE 1";

// The directory for a node's sockets: <node_dir>/tuvo when the node directory can be
// written, else $XDG_RUNTIME_DIR/tuvo, else /tmp/tuvo-<uid> (a name of this user's own, so
// that nobody else can have made it first).
std::string ConsoleSocketDir(const std::string& node_dir);
std::string RuntimeConsoleDir();

// Makes dir (mode 0700) unless it exists; either way it must be a directory of this user that
// no one else can enter, or the sockets in it could be swapped under the sysop.
bool EnsurePrivateDirectory(const std::string& dir, std::string& error);

// Creates the socket at path (its directory with mode 0700 if missing, the socket 0600); a
// stale socket of a dead door is replaced, one held by a live door is not. Returns false with
// the reason in error ("... is held by a running door", "path too long for a socket", the
// system's reason). While it serves, every wait presents to the attached client.
bool ConsoleSocketStart(const std::string& path, std::string& error);
// Closes the client and the socket and removes the socket file. Safe to call twice.
void ConsoleSocketStop();
bool ConsoleSocketServing();
const std::string& ConsoleSocketPath();

// Accepts, refuses, reads nothing itself (the keyboard takes the client's bytes) and sends
// the next frame when the client has taken the last one. Runs before every wait.
void ConsoleSocketService();

// A line for the attached client in place of the screen (on a cleared screen), without
// waiting for the client; the screen is drawn whole again at the next frame. Nothing when
// no client is attached.
void ConsoleSocketShowLine(std::string_view line);

// Lends the attached client to a program the door runs: its screen cleared, its descriptor
// returned (-1 when no client is attached, or one that has not yet taken the last frame).
// The door reads nothing from it until ConsoleSocketTakeClientBack, which has the whole
// screen drawn again at the next frame.
int ConsoleSocketLendClient();
void ConsoleSocketTakeClientBack();

// The status line's fields, from the kit (line, name, speed, activity, time left).
using ConsoleStatusProvider = std::string (*)();
void SetConsoleStatusProvider(ConsoleStatusProvider provider);
// Where the server's notices go (the door's log): a refused peer, once.
using ConsoleNoticeHook = void (*)(std::string_view notice);
void SetConsoleNoticeHook(ConsoleNoticeHook hook);

// The peer check: the door's own user id, or root.
bool ConsolePeerAllowed(uid_t peer, uid_t own);

// No socket, no client, no hooks.
void ResetConsoleSocket();
