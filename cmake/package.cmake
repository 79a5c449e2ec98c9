# `cpack -G DEB` in the build directory: two Debian packages of what cmake/install.cmake
# installs, and the programs' debug symbols in a third.
#   tuvo         the programs for sysops (section comm), their library dependencies found by
#                dpkg-shlibdeps; stripped, the symbols in tuvo-dbgsym (a .ddeb)
#   libtuvo-dev  the kit for door authors (section libdevel)
# The maintainer is this one setting; the changelog signs with it too.
set(TUVO_MAINTAINER "Tuvo developers <tuvo-developers@tuvo.example.org>" CACHE STRING
  "The packages' maintainer, \"Name <address>\"")
set(TUVO_DEBIAN_REVISION 1)
set(TUVO_DEBIAN_VERSION ${PROJECT_VERSION}-${TUVO_DEBIAN_REVISION})

configure_file(${CMAKE_SOURCE_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog.Debian.in @ONLY)

set(CPACK_PACKAGE_NAME tuvo)
set(CPACK_PACKAGE_VENDOR "Tuvo developers")
# Each package's synopsis is the first line of its description below (an empty summary keeps
# CPack from putting the project's description in front of them).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT "${TUVO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TUVO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TUVO_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The programs are stripped by the making of tuvo-dbgsym, which keeps their debug information;
# the library loses its debug information before it is packed, as Debian strips static
# libraries (a plain `cmake --install` keeps it, for debugging a door).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/strip_static_libraries.cmake)
set(CPACK_TUVO_STRIP ${CMAKE_STRIP})  # CPACK_ names reach cpack's scripts

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs dev)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME tuvo)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAMS_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION [[Veldran, a last-callers BBS door, and Halvorn, an info program
Veldran shows a board's latest callers inside the sysop's ANSI picture.
It reads the board's drop files (RemoteAccess EXITINFO.BBS,
DORINFO1.DEF, DOOR32.SYS), talks to the caller through a telnet socket,
standard input and output or a serial line, and mirrors everything on
the sysop's screen with a status line and hot keys. Halvorn is a group's
info program with music, scrolling lists and an application form. The
package also holds mkboard (writes a board's files from a description),
tuvo-console (the sysop's screen of a door running headless) and
tuvo-lastcall (LASTCALL.BBS for any board), the sysop's guide, a demo
board and example launchers (wrapper scripts, systemd units, an inetd
line).]])

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtuvo-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libtelnet-dev, pkgconf | pkg-config")
set(CPACK_DEBIAN_DEV_DESCRIPTION [[Tuvo door kit for writing BBS doors
Tuvo is the door kit Veldran is built on: a static library and its C++20
headers for writing BBS doors that run natively on Linux boards. It
reads the board's drop files, serves the caller on a telnet socket,
standard input and output or a serial line, keeps the caller's time,
gives the sysop a status line, hot keys and chat, shows ANSI, AVATAR and
plain display files and runs external programs. This package holds the
library, its headers, a CMake package (find_package(Tuvo)), a pkg-config
file, the kit's guide and an example door.]])
include(CPack)
