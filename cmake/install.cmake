# What `cmake --install` puts in place, in two components (the two Debian packages of
# cmake/package.cmake):
#   programs: the programs, a man page for each, the sysop's guide with the demo boards and
#             the launchers (wrapper scripts, systemd units, an inetd line) as examples;
#   dev:      the kit for door authors (cmake/kit_library.cmake), its guide and example door.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME programs)

set(installed_programs veldran mkboard tuvo-console tuvo-lastcall)
if(TUVO_INFO)
  list(APPEND installed_programs halvorn)
endif()
install(TARGETS ${installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)

# Man pages go in compressed as Debian wants them: gzip -9n, so the bytes do not depend on
# the build's time.
set(compressed_man_pages)
foreach(program ${installed_programs})
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/${program}.1 ${page}
    COMMAND gzip -9nf ${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${program}.1 VERBATIM)
  list(APPEND compressed_man_pages ${page}.gz)
endforeach()
# The changelog, with the version and the maintainer put in by cmake/package.cmake.
set(changelog ${CMAKE_BINARY_DIR}/debian/changelog.Debian)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${changelog}.in ${changelog}
  COMMAND gzip -9nf ${changelog}
  DEPENDS ${changelog}.in VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS ${compressed_man_pages} ${changelog}.gz)
install(FILES ${compressed_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)

# Each package's own documentation directory: its copyright and changelog, then its guide.
set(TUVO_DEV_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/libtuvo-dev)
foreach(pair "programs;${CMAKE_INSTALL_DOCDIR}" "dev;${TUVO_DEV_DOCDIR}")
  list(GET pair 0 component)
  list(GET pair 1 docdir)
  install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${changelog}.gz
    DESTINATION ${docdir} COMPONENT ${component})
endforeach()

foreach(pair "programs;tuvo" "dev;libtuvo-dev")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${CMAKE_SOURCE_DIR}/debian/${package}.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package} COMPONENT ${component})
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/docs/sysop-guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
install(FILES
  ${CMAKE_SOURCE_DIR}/demo/board.txt
  ${CMAKE_SOURCE_DIR}/demo/dorinfo-board.txt
  ${CMAKE_SOURCE_DIR}/demo/english.txt
  ${CMAKE_SOURCE_DIR}/demo/VELDRAN.ANS
  ${CMAKE_SOURCE_DIR}/demo/VELDRAN.PMT
  ${CMAKE_SOURCE_DIR}/examples/sysop/veldran.socket
  ${CMAKE_SOURCE_DIR}/examples/sysop/veldran@.service
  ${CMAKE_SOURCE_DIR}/examples/sysop/inetd.conf
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT programs)
# Example scripts are documentation: not executable in the package (Debian policy 12.6).
install(FILES
  ${CMAKE_SOURCE_DIR}/examples/sysop/telnet-node
  ${CMAKE_SOURCE_DIR}/examples/sysop/guest.sh
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT programs)

install(FILES ${CMAKE_SOURCE_DIR}/docs/kit-guide.md DESTINATION ${TUVO_DEV_DOCDIR} COMPONENT dev)
install(FILES ${CMAKE_SOURCE_DIR}/scripts/socket-caller.py DESTINATION ${TUVO_DEV_DOCDIR}/examples COMPONENT dev)
install(FILES
  ${CMAKE_SOURCE_DIR}/examples/hello-door/CMakeLists.txt
  ${CMAKE_SOURCE_DIR}/examples/hello-door/Makefile
  ${CMAKE_SOURCE_DIR}/examples/hello-door/hello_door.cpp
  ${CMAKE_SOURCE_DIR}/examples/hello-door/HELLO.ANS
  ${CMAKE_SOURCE_DIR}/examples/hello-door/HELLO.ASC
  DESTINATION ${TUVO_DEV_DOCDIR}/examples/hello-door COMPONENT dev)
