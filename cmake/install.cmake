# What `cmake --install` puts in place: the programs, the board writer a sysop uses, the
# sysop's guide with the demo board descriptions as examples, and a man page per program.
include(GNUInstallDirs)

set(installed_programs veldran mkboard tuvo-console tuvo-lastcall)
if(TUVO_INFO)
  list(APPEND installed_programs halvorn)
endif()
install(TARGETS ${installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(program ${installed_programs})
  install(FILES ${CMAKE_SOURCE_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/docs/sysop-guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES
  ${CMAKE_SOURCE_DIR}/demo/board.txt
  ${CMAKE_SOURCE_DIR}/demo/dorinfo-board.txt
  ${CMAKE_SOURCE_DIR}/demo/english.txt
  ${CMAKE_SOURCE_DIR}/demo/VELDRAN.ANS
  ${CMAKE_SOURCE_DIR}/demo/VELDRAN.PMT
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
