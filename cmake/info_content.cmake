# The info program's art, texts and music, compiled from info/content/ into constant data.
set(INFO_CONTENT_SOURCES)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)

# artc: text-cell pictures into ScreenImage constants.
add_executable(artc ${CMAKE_SOURCE_DIR}/tools/artc/artc.cpp)
target_include_directories(artc PRIVATE ${CMAKE_SOURCE_DIR})

# info_picture(<name in info/content> <symbol> <rows>)
function(info_picture name symbol rows)
  set(source ${CMAKE_SOURCE_DIR}/info/content/${name}.art)
  set(generated ${CMAKE_BINARY_DIR}/generated/${name}.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND artc ${source} ${generated} ${symbol} ${rows}
    DEPENDS artc ${source}
    COMMENT "Compiling picture ${name}.art"
    VERBATIM)
  set(INFO_CONTENT_SOURCES ${INFO_CONTENT_SOURCES} ${generated} PARENT_SCOPE)
endfunction()

info_picture(menu_picture kMenuPicture 25)
