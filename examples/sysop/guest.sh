#!/bin/sh
# /bbs/doors/veldran/guest.sh: one guest caller on standard input and output (a socket), with
# no board at all: the script writes the caller's DOOR32.SYS and keeps the last callers
# itself. Start it from inetd, a systemd socket unit or socat, for instance
#   socat TCP-LISTEN:2323,reuseaddr,fork EXEC:/bbs/doors/veldran/guest.sh
dir=$(mktemp -d) && cd "$dir" || exit 1   # one drop file per caller
printf '2\r\n0\r\n38400\r\nsocket unit\r\n1\r\nGuest\r\n\r\n10\r\n30\r\n1\r\n1\r\n' > door32.sys
export RA=/bbs/data TUVO_FOSSIL=stdio+telnet TUVO_CONSOLE=none
/bbs/doors/veldran/tuvo-lastcall logon door32.sys
/bbs/doors/veldran/veldran
/bbs/doors/veldran/tuvo-lastcall logoff door32.sys
cd / && rm -rf "$dir"
