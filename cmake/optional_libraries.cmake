# Libraries from Debian that the programs build on. scripts/install-deps.sh installs them:
# `door` for the door, its kit and tools; `full` adds the info program's music (AdPlug, SDL2)
# and what the tests need.
pkg_check_modules(LIBTELNET REQUIRED IMPORTED_TARGET libtelnet)
if(TUVO_INFO)
  pkg_check_modules(ADPLUG REQUIRED IMPORTED_TARGET adplug)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
endif()
