/* The floor an idle door is measured against: a program that does nothing but wait on a
   socket in poll(), waking every 55 ms (a tick), until it is ended. */
#include <poll.h>
#include <sys/socket.h>

int main(void) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 1;
  for (;;) {
    struct pollfd p = {sv[0], POLLIN, 0};
    if (poll(&p, 1, 55) < 0) return 1;
  }
}
