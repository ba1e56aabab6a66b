# Helpers shared by every folder's CMakeLists.txt.

function(quorvex_add_folder dir)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# A test executable that finds the source tree (QUORVEX_SOURCE_DIR) in its environment; every
# fixture a test reads lies inside it. The folder is compiled in as a default rather than set as
# a ctest property, because discovered tests cannot carry a list of variables.
function(quorvex_test_executable name)
  add_executable(${name} ${ARGN} ${PROJECT_SOURCE_DIR}/test/support/test_environment.cpp)
  target_compile_definitions(${name} PRIVATE
    QUORVEX_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# quorvex_unit_test(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest executable whose cases ctest lists one by one under the label "unit".
function(quorvex_unit_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  quorvex_test_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(labels unit ${ARG_LABELS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${labels}")
endfunction()

# quorvex_scenario_test(<name> SOURCES <files...> LIBS <targets...>)
function(quorvex_scenario_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  quorvex_test_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "scenario")
endfunction()
