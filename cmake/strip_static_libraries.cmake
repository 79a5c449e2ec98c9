# Run by cpack after it installed the packages' files, before it packs them: the static
# libraries lose their debug information and the bytes that would differ from build to build,
# as dh_strip does for a Debian -dev package.
file(GLOB_RECURSE libraries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.a")
foreach(library ${libraries})
  execute_process(COMMAND "${CPACK_TUVO_STRIP}" --strip-debug --enable-deterministic-archives
    --remove-section=.comment --remove-section=.note "${library}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
