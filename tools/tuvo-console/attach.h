// Attaching to a door: the terminal in raw mode, the door's screen drawn on it, the keys sent
// to the door, until the detach key (Ctrl-]) or the door's end; the terminal given back as it
// was on every way out.
#pragma once

#include <string>

#include "node_socket.h"

inline constexpr char kDetachKey = 0x1D;  // Ctrl-], as in telnet

// Returns the exit status: 0 after a detach or the door's end, 1 when the door refused.
int AttachToNode(int fd, const NodeStatus& node);
