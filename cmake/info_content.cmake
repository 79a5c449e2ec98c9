# The info program's art, texts and music, compiled from info/content/ into constant data.
set(INFO_CONTENT_SOURCES)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
