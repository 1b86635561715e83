# suite_add_test(NAME <name> SOURCES <files...> [LIBS <libs...>] [LABELS <labels...>]
#                [OWN_DISPLAY] [NO_GTEST_MAIN] [TIMEOUT <seconds>] [ARGS <args...>])
#
# Builds a GoogleTest executable and registers it with CTest. Every test runs through
# tests/harness/run-isolated, which gives it a private temporary HOME and TMPDIR that
# are removed afterwards. Tests run under the virtual X server that `make test` starts;
# OWN_DISPLAY gives the test a server of its own (for tests that send keys or move
# the focus) and also takes the "display-input" resource lock.
# Unless NO_GTEST_MAIN is given, the test links the harness main, which calls
# gtk_init when a display is available.
function(suite_add_test)
  cmake_parse_arguments(T "OWN_DISPLAY;NO_GTEST_MAIN" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_NO_GTEST_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest ${T_LIBS})
  else()
    target_link_libraries(${T_NAME} PRIVATE suite_test_harness ${T_LIBS})
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(runner "${CMAKE_SOURCE_DIR}/tests/harness/run-isolated")
  if(T_OWN_DISPLAY)
    add_test(NAME ${T_NAME} COMMAND ${runner} --own-display $<TARGET_FILE:${T_NAME}> ${T_ARGS})
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK display-input)
  else()
    add_test(NAME ${T_NAME} COMMAND ${runner} $<TARGET_FILE:${T_NAME}> ${T_ARGS})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  # 77: the test program had no display and skipped itself (tests/harness/test_main.cpp).
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} SKIP_RETURN_CODE 77
    ENVIRONMENT "SUITE_BUILD_DIR=${CMAKE_BINARY_DIR};SUITE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# suite_add_test_folder(<program> <libs...>)
#
# Registers every <name>_test.cpp of the calling folder as the test <program>_<name>,
# linked with the given libraries and labelled <program>; every <name>_xtest.cpp
# likewise, with a virtual X server of its own (tests that send keys or move the focus).
function(suite_add_test_folder program)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB xtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_xtest.cpp)
  foreach(src ${tests} ${xtests})
    get_filename_component(name ${src} NAME_WE)
    set(own_display)
    if(name MATCHES "_xtest$")
      set(own_display OWN_DISPLAY)
    endif()
    suite_add_test(NAME ${program}_${name} SOURCES ${src} LIBS ${ARGN} LABELS ${program} ${own_display})
  endforeach()
endfunction()

# suite_add_subfolders(): adds every subfolder of the calling folder that has a
# CMakeLists.txt (one per program under data/ and bench/).
function(suite_add_subfolders)
  file(GLOB subdirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(sub ${subdirs})
    if(IS_DIRECTORY ${sub} AND EXISTS ${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()
