# Libraries from Debian that the platform layer builds on. scripts/install-deps.sh installs them.
pkg_check_modules(LIBTELNET REQUIRED IMPORTED_TARGET libtelnet)
pkg_check_modules(ADPLUG REQUIRED IMPORTED_TARGET adplug)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
target_link_libraries(tuvo_platform PUBLIC PkgConfig::LIBTELNET PkgConfig::ADPLUG PkgConfig::SDL2)
