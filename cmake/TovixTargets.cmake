# Shared helpers for the project's targets.
#
# tovix_warnings(target)      turns the project's warnings on for a target.
# tovix_sources(var dir)      collects the .cpp/.h files of one source folder (its own
#                             backend subfolder included, other platforms' excluded), so
#                             a new file needs no edit of a CMakeLists.txt.

function(tovix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# Test and benchmark programs keep line tables only (-g1: a failure's backtrace still names
# files and lines). They are most of what a build compiles; with full debug information a
# heavy test file took about a fifth longer to compile and the widget tests' program was
# 44 % larger.
function(tovix_line_tables target)
  if(NOT MSVC)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  endif()
endfunction()

function(tovix_sources var dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       "${dir}/*.cpp" "${dir}/*.h")
  if(WIN32)
    list(FILTER found EXCLUDE REGEX "/posix/")
  else()
    list(FILTER found EXCLUDE REGEX "/win32/")
  endif()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# tovix_test(name SOURCES sources... LIBS libs... [OWN_MAIN]) builds one GoogleTest
# program and registers its tests with CTest (one CTest entry per test case). The program
# gets the project's test main (tests/support/TestMain.cpp), which prepares its environment
# itself; OWN_MAIN programs bring a main of their own that calls prepareTestEnvironment.
function(tovix_test name)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tovix_warnings(${name})
  tovix_line_tables(${name})
  if(T_OWN_MAIN)
    set(main tovix_test_env)
  else()
    set(main tovix_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${main} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
      TOVIX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      TOVIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      TOVIX_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
