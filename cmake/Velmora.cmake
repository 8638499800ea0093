# Build helpers shared by every area of the tree.

add_compile_options(-Wall -Wextra)
if(VELMORA_WERROR)
  add_compile_options(-Werror)
endif()
if(VELMORA_SANITIZE OR VELMORA_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz targets are built beside the tests in the same sanitizer build: the
# libraries carry libFuzzer's coverage counters (harmless to the tests), and
# each fuzz target links the fuzzer's own main.
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
# lld links the many sanitizer-instrumented programs several times faster.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  find_program(VELMORA_LLD NAMES ld.lld)
  if(VELMORA_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Start-up of the programs: the dynamic loader looks up every symbol a
# library refers to, its own functions included, and resolves each called
# function on its first call. A library's calls to its own functions, inline
# and template ones included, are bound when it is linked. An inline or
# template function may then have one copy per library, whose addresses
# differ: no code compares such addresses across libraries (a window
# procedure compared against the one it replaced is an ordinary function).
# Data (static variables of inline functions, vtables, type information)
# stays shared, so each has one copy in the process. Linkers without that
# option link as before.
include(CheckLinkerFlag)
if(VELMORA_LLD)
  set(CMAKE_REQUIRED_FLAGS -fuse-ld=lld)
endif()
check_linker_flag(CXX "LINKER:-Bsymbolic-functions" VELMORA_LINKER_HAS_SYMBOLIC_FUNCTIONS)
unset(CMAKE_REQUIRED_FLAGS)
if(VELMORA_LINKER_HAS_SYMBOLIC_FUNCTIONS)
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-Bsymbolic-functions")
  string(APPEND CMAKE_MODULE_LINKER_FLAGS " -Wl,-Bsymbolic-functions")
endif()
add_link_options("LINKER:-O1")

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
if(VELMORA_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELMORA_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Adds every immediate subfolder of DIR that has a CMakeLists.txt.
function(velmora_add_subdirectories DIR)
  file(GLOB _children RELATIVE ${DIR} CONFIGURE_DEPENDS ${DIR}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(_child MATCHES "^(build|\\.)")
      continue()
    endif()
    if(IS_DIRECTORY ${DIR}/${_child} AND EXISTS ${DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${DIR}/${_child})
    endif()
  endforeach()
endfunction()

# Test code needs no fuzzer coverage counters; only the libraries do.
function(_velmora_test_compile_setup TARGET)
  if(VELMORA_FUZZ)
    target_compile_options(${TARGET} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# A test's helper sources (fixtures, record builders: every source that is not
# a *Test.cpp) are often listed by several test programs; each is compiled once
# into an object library that every user links.
# Sets OUT_VAR to the object libraries of SOURCES (absolute paths), made on
# first use with the usage requirements of LIBS.
function(_velmora_test_support_objects OUT_VAR)
  cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
  set(_objects "")
  foreach(_abs IN LISTS S_SOURCES)
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_abs})
    string(MAKE_C_IDENTIFIER "velmora_support_${_rel}" _lib)
    if(NOT TARGET ${_lib})
      add_library(${_lib} OBJECT ${_abs})
      target_link_libraries(${_lib} PRIVATE ${S_LIBS} velmora_testsupport GTest::gtest GTest::gmock)
      _velmora_test_compile_setup(${_lib})
    endif()
    list(APPEND _objects ${_lib})
  endforeach()
  set(${OUT_VAR} ${_objects} PARENT_SCOPE)
endfunction()

# velmora_test(NAME LABEL <area> SOURCES a.cpp ... LIBS lib ...)
# One GoogleTest program registered as one CTest with the area's label. Its
# main (tests/support/TestMain.cpp) also runs the program's child entries.
function(velmora_test NAME)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT VELMORA_TESTS)
    return()
  endif()
  if(NOT T_LABEL)
    message(FATAL_ERROR "velmora_test(${NAME}) needs a LABEL")
  endif()
  set(_own "")
  set(_support "")
  foreach(_src IN LISTS T_SOURCES)
    get_filename_component(_abs ${_src} ABSOLUTE)
    if(_abs MATCHES "Test\\.cpp$")
      list(APPEND _own ${_abs})
    else()
      list(APPEND _support ${_abs})
    endif()
  endforeach()
  _velmora_test_support_objects(_objects SOURCES ${_support} LIBS ${T_LIBS})
  add_executable(${NAME} ${_own})
  foreach(_lib IN LISTS _objects)
    target_sources(${NAME} PRIVATE $<TARGET_OBJECTS:${_lib}>)
  endforeach()
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} velmora_testmain velmora_testsupport GTest::gmock)
  _velmora_test_compile_setup(${NAME})
  add_test(NAME ${NAME} COMMAND ${NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELMORA_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()

# velmora_fuzz(NAME SOURCES a.cpp ... LIBS lib ...)
# A libFuzzer target; built only with VELMORA_FUZZ. Seed inputs may be placed in
# fuzz/corpus/<NAME>/.
function(velmora_fuzz NAME)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VELMORA_FUZZ)
    return()
  endif()
  add_executable(${NAME} ${F_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${F_LIBS})
  target_link_options(${NAME} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY VELMORA_FUZZ_TARGETS ${NAME})
endfunction()

# velmora_bench(NAME SOURCES a.cpp ... LIBS lib ...)
function(velmora_bench NAME)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VELMORA_BENCH)
    return()
  endif()
  add_executable(${NAME} ${B_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${B_LIBS} benchmark::benchmark_main)
endfunction()

# velmora_carry_log_module(target): the log module compiled into a deliverable.
include(${CMAKE_SOURCE_DIR}/core/services/LogModule.cmake)
