# The libFuzzer targets of tests/fuzz: a project of their own built by clang (the
# fuzzer runtime comes with it) in <build>/fuzz as part of every build, and a smoke
# test per target that runs it for a few seconds on its seeds, so a target that no
# longer builds or crashes on its seeds fails the suite. `make fuzz` runs them longer.
find_program(SUITE_CLANG NAMES clang clang-14)
find_program(SUITE_CLANGXX NAMES clang++ clang++-14)
if(NOT SUITE_CLANG OR NOT SUITE_CLANGXX)
  message(FATAL_ERROR "The fuzz targets need clang (scripts/install-deps installs it), "
                      "or configure with -DSUITE_FUZZ=OFF")
endif()
include(ExternalProject)
ExternalProject_Add(suite_fuzz
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_ARGS -DCMAKE_C_COMPILER=${SUITE_CLANG} -DCMAKE_CXX_COMPILER=${SUITE_CLANGXX}
             -DCMAKE_BUILD_TYPE=RelWithDebInfo
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(src ${fuzz_sources})
  get_filename_component(name ${src} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" base ${name})
  add_test(NAME fuzz_${base}_smoke
           COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/run-isolated
                   ${CMAKE_SOURCE_DIR}/tests/fuzz/run --smoke ${CMAKE_BINARY_DIR}/fuzz ${base})
  set_tests_properties(fuzz_${base}_smoke PROPERTIES LABELS fuzz TIMEOUT 120)
endforeach()
