# The kit for doors built outside this tree: libtuvo.a holds the platform layer and the kit
# (the same objects the programs link), include/tuvo/ its public headers. `cmake --install`
# puts them in place with a CMake package (find_package(Tuvo) gives Tuvo::tuvo) and a
# pkg-config file, in the install component `dev`.
# The library is built for one architecture: on Debian it goes into the multiarch directory
# (lib/x86_64-linux-gnu), where the compiler, pkg-config and CMake look under any prefix.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib)")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(tuvo STATIC $<TARGET_OBJECTS:tuvo_platform> $<TARGET_OBJECTS:tuvo_doorkit>)
target_include_directories(tuvo INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_link_libraries(tuvo INTERFACE Threads::Threads PkgConfig::LIBTELNET ${CMAKE_DL_LIBS})
target_compile_features(tuvo INTERFACE cxx_std_20)
set_target_properties(tuvo PROPERTIES EXPORT_NAME tuvo)

set(TUVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tuvo)
install(TARGETS tuvo EXPORT TuvoTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/tuvo
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(EXPORT TuvoTargets NAMESPACE Tuvo:: DESTINATION ${TUVO_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/templates/TuvoConfig.cmake.in
  ${CMAKE_BINARY_DIR}/kit/TuvoConfig.cmake INSTALL_DESTINATION ${TUVO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/kit/TuvoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/kit/TuvoConfig.cmake ${CMAKE_BINARY_DIR}/kit/TuvoConfigVersion.cmake
  DESTINATION ${TUVO_CMAKE_DIR} COMPONENT dev)

# pkg-config: libtelnet is a plain requirement, since the library is static.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(TUVO_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(TUVO_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(TUVO_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(TUVO_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# dlopen, for the kernel's clock page: in the C library itself since glibc 2.34.
set(TUVO_PC_DL_LIBS "")
if(CMAKE_DL_LIBS)
  set(TUVO_PC_DL_LIBS " -l${CMAKE_DL_LIBS}")
endif()
set(TUVO_PC_PREFIX "@TUVO_PC_PREFIX@")  # kept for the install step
configure_file(${CMAKE_SOURCE_DIR}/cmake/templates/tuvo.pc.in ${CMAKE_BINARY_DIR}/kit/tuvo.pc.in @ONLY)
# The prefix is the one given at install time (cmake --install --prefix), not at configure.
install(CODE "
  file(READ \"${CMAKE_BINARY_DIR}/kit/tuvo.pc.in\" pc)
  string(REPLACE \"@TUVO_PC_PREFIX@\" \"\${CMAKE_INSTALL_PREFIX}\" pc \"\${pc}\")
  file(WRITE \"${CMAKE_BINARY_DIR}/kit/tuvo.pc\" \"\${pc}\")" COMPONENT dev)
install(FILES ${CMAKE_BINARY_DIR}/kit/tuvo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
