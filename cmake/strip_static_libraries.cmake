# Run by cpack after it installed the packages' files, before it packs them: the static
# libraries lose their debug information and the bytes that would differ from build to build,
# as dh_strip does for a Debian -dev package. The objects' link-time optimisation sections go
# too: they hold the compiler's own intermediate form, which only the same g++ could read.
file(GLOB_RECURSE libraries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.a")
foreach(library ${libraries})
  execute_process(COMMAND "${CPACK_TUVO_STRIP}" --strip-debug --enable-deterministic-archives
    --remove-section=.comment --remove-section=.note
    --wildcard "--remove-section=.gnu.lto_*" "--remove-section=.gnu.debuglto_*" "${library}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
