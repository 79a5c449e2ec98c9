/* The least an idle door's tick can cost: a program that waits in poll() on its standard input
   and a pipe (as the door waits on the keyboard or the caller's line, and on its signal pipe)
   and writes one frame of the prompt animation's size to its standard output every 55 ms (a
   tick), until it is ended. On a terminal it is a local door's floor, on a socket a remote
   door's: measured beside the socket poller, it shows the kernel's part of the door's tick. */
#include <poll.h>
#include <unistd.h>

static const char kFrame[] = "\x1b[24;30H\x1b[0;90;40mess \x1b[C\x1b[96mn\x1b[97my\x1b[96m \x1b[36mk\x1b[17C";

int main(void) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return 1;
  for (;;) {
    struct pollfd p[2] = {{0, POLLIN, 0}, {pipe_fds[0], POLLIN, 0}};
    if (poll(p, 2, 55) < 0) return 1;
    if (write(1, kFrame, sizeof kFrame - 1) < 0) return 1;
  }
}
