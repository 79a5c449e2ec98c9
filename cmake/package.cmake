# `cpack -G DEB` in the build directory: a Debian package of what cmake/install.cmake
# installs, its library dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME tuvo)
set(CPACK_PACKAGE_VENDOR "Tuvo developers")
set(CPACK_PACKAGE_CONTACT "Tuvo developers <tuvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
