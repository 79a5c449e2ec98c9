# Compiler faults the build works around, each found by running a small program that shows
# it, so that a compiler without the fault keeps its full optimisation.
include(CheckCXXSourceRuns)

# Scalar replacement of aggregates losing a byte of a local file image (GCC 12 at -O2).
file(READ ${CMAKE_CURRENT_LIST_DIR}/lost_length_byte.cpp lost_length_byte_source)
if(CMAKE_CROSSCOMPILING)
  # Nothing can run here: go by the compiler's version instead.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-fno-tree-sra)
  endif()
else()
  set(CMAKE_REQUIRED_FLAGS -O2)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_runs("${lost_length_byte_source}" TUVO_KEEPS_IMAGE_BYTES)
  if(NOT TUVO_KEEPS_IMAGE_BYTES)
    set(CMAKE_REQUIRED_FLAGS "-O2 -fno-tree-sra")
    check_cxx_source_runs("${lost_length_byte_source}" TUVO_KEEPS_IMAGE_BYTES_WITHOUT_SRA)
    if(NOT TUVO_KEEPS_IMAGE_BYTES_WITHOUT_SRA)
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} loses bytes of file images even with -fno-tree-sra")
    endif()
    message(STATUS "${CMAKE_CXX_COMPILER} loses bytes under scalar replacement of aggregates: building with -fno-tree-sra")
    add_compile_options(-fno-tree-sra)
  endif()
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_QUIET)
endif()
