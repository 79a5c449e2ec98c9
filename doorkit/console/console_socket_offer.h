// The sysop's console on a socket (TUVO_CONSOLE=socket or socket:PATH), for nodes that run
// without a terminal: offered once the session knows its line, withdrawn at the door's end.
#pragma once

#include <string>

// The socket's path for this node when TUVO_CONSOLE names none: <dir>/tuvo/node<line>.sock,
// dir being the board's node directory (ActivityDir, else BbsDir) when it can be written,
// else the user's runtime directory.
std::string DefaultConsoleSocketPath();

// Starts serving the console when TUVO_CONSOLE asks for a socket. A socket that cannot be
// made leaves one log line; the door then runs as without a console.
void OfferConsoleSocket();
// Closes it and removes the socket file (every end of the door comes here).
void WithdrawConsoleSocket();
