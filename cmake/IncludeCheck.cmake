# Every build checks that includes point one way (scripts/check-includes.py
# holds the table of which folder may include which). The check runs again
# whenever a source of a checked folder or the script changes; an include that
# points the wrong way fails the build with the offending file and line.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_velmora_checked_sources "")
foreach(_folder platform core engine browser adapters admin assistant deploy)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${_folder}/*.h ${CMAKE_SOURCE_DIR}/${_folder}/*.hpp ${CMAKE_SOURCE_DIR}/${_folder}/*.cpp
    ${CMAKE_SOURCE_DIR}/${_folder}/*.cc ${CMAKE_SOURCE_DIR}/${_folder}/*.c ${CMAKE_SOURCE_DIR}/${_folder}/*.inc)
  list(APPEND _velmora_checked_sources ${_sources})
endforeach()
set(_velmora_include_stamp ${CMAKE_BINARY_DIR}/include-check.stamp)
add_custom_command(OUTPUT ${_velmora_include_stamp}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-includes.py
          --root ${CMAKE_SOURCE_DIR} --stamp ${_velmora_include_stamp}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/check-includes.py ${_velmora_checked_sources}
  COMMENT "Checking that includes point one way"
  VERBATIM)
add_custom_target(check_includes ALL DEPENDS ${_velmora_include_stamp})
