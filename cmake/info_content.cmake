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

# hscc: the intro's music score into an HSC-Tracker module behind IntroMusic().
add_executable(hscc ${CMAKE_SOURCE_DIR}/tools/hscc/hscc.cpp)
set(INTRO_MUSIC_SCORE ${CMAKE_SOURCE_DIR}/info/content/intro_music.score)
set(INTRO_MUSIC_CPP ${CMAKE_BINARY_DIR}/generated/intro_music.cpp)
add_custom_command(
  OUTPUT ${INTRO_MUSIC_CPP}
  COMMAND hscc ${INTRO_MUSIC_SCORE} ${INTRO_MUSIC_CPP} IntroMusic
  DEPENDS hscc ${INTRO_MUSIC_SCORE}
  COMMENT "Compiling music intro_music.score"
  VERBATIM)
list(APPEND INFO_CONTENT_SOURCES ${INTRO_MUSIC_CPP})

# textc: texts of lines (lists, logo, addresses) into constant CP437 line arrays.
add_executable(textc ${CMAKE_SOURCE_DIR}/tools/textc/textc.cpp)
target_include_directories(textc PRIVATE ${CMAKE_SOURCE_DIR})

# info_text(<name in info/content> <symbol> <lines>)
function(info_text name symbol lines)
  set(source ${CMAKE_SOURCE_DIR}/info/content/${name}.txt)
  set(generated ${CMAKE_BINARY_DIR}/generated/${name}.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND textc ${source} ${generated} ${symbol} ${lines}
    DEPENDS textc ${source}
    COMMENT "Compiling text ${name}.txt"
    VERBATIM)
  set(INFO_CONTENT_SOURCES ${INFO_CONTENT_SOURCES} ${generated} PARENT_SCOPE)
endfunction()

info_picture(form_picture kFormPicture 23)
info_text(logo kLogoLines 17)
info_text(member_list kMemberList 26)
info_text(board_list kBoardList 20)
info_text(release_list kReleaseList 124)
info_text(information_pages kInformationPages 24)
info_text(contact_address kContactAddress 1)
