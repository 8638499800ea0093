# The device screen on a desktop (SDL2), a library of its own so that only the
# screen's program links SDL2.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
file(GLOB VELMORA_SCREEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(velmora_screen SHARED ${VELMORA_SCREEN_SOURCES})
target_link_libraries(velmora_screen PUBLIC velmora_platform PRIVATE PkgConfig::SDL2)
