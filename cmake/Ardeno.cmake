# Shared build rules: one static library per folder, one GoogleTest executable per library.

set(ARDENO_WARNINGS -Wall -Wextra -Winvalid-pch)
# In a unity build each source is included into a batch file, so GCC takes a test fixture in an anonymous
# namespace for one declared in a header and warns about the test classes derived from it; the warning is
# about the batch file, not the code.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ARDENO_WARNINGS -Wno-subobject-linkage)
endif()

# The program preset builds the program alone; tests and benchmarks are presets of their own.
option(ARDENO_TESTS "Build the test executables and their support libraries" ON)
option(ARDENO_WHOLE_TESTS "Also register every test executable run whole, all its tests in one process (label whole)" OFF)
option(ARDENO_BENCH "Build the benchmarks" OFF)

option(ARDENO_STARTUP_ORDER "Link the program with the functions its start runs placed together (cmake/startup-order.txt)" OFF)

if(ARDENO_STARTUP_ORDER)
  # Each function in a section of its own, so that the link can put the ones run up to the sign-in window
  # side by side: the start then faults in a few chunks of text instead of one or two in every library.
  # mold has no symbol ordering; lld has.
  add_compile_options(-ffunction-sections)
  add_link_options(-fuse-ld=lld)
else()
  # mold links the large test executables several times faster than ld.bfd.
  find_program(ARDENO_MOLD mold)
  if(ARDENO_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
# The start-up code of every library lies together (.text.startup) instead of spread over the program's
# text, so starting it faults in a fraction of the pages.
add_link_options(-Wl,-z,keep-text-section-prefix)

# Qt Test puts absolute source and build folders into every test object's definitions, so a clone in
# another folder never hits the compiler cache. Nothing here uses QFINDTESTDATA, which needs them.
if(TARGET Qt6::Test)
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
endif()

# Three precompiled headers, each built once and reused with identical flags: logic libraries (Qt Core
# and the standard library), window libraries (plus Qt Widgets classes) and test executables (plus
# GoogleTest and Qt Test). A header past parsing costs nothing, so the heaviest ones go in. Qt Test
# headers depend on which Qt libraries are linked, so every test target links the same ones.
function(ardeno_pch_target name header)
  add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
  target_compile_options(${name} PRIVATE ${ARDENO_WARNINGS})
  target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/${header})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()
ardeno_pch_target(ardeno_pch ardeno_pch.h Qt6::Core)
ardeno_pch_target(ardeno_pch_gui ardeno_pch_gui.h Qt6::Widgets)
if(ARDENO_TESTS)
  ardeno_pch_target(ardeno_pch_test ardeno_pch_test.h Qt6::Widgets Qt6::Network Qt6::Test GTest::gtest GTest::gmock)
  target_compile_options(ardeno_pch_test PRIVATE -O0)
endif()

# ardeno_target_pch(<target> CORE|GUI|TEST): the target compiles with that precompiled header.
function(ardeno_target_pch target kind)
  if(kind STREQUAL "TEST")
    # Test code and fakes are compiled without optimisation (the libraries under test keep theirs): most
    # of their time goes into generating code for GoogleTest's macros. The header is built the same way.
    target_compile_options(${target} PRIVATE -O0)
    target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Network Qt6::Test GTest::gtest GTest::gmock)
    target_precompile_headers(${target} REUSE_FROM ardeno_pch_test)
  elseif(kind STREQUAL "GUI")
    target_link_libraries(${target} PRIVATE Qt6::Widgets)
    target_precompile_headers(${target} REUSE_FROM ardeno_pch_gui)
  else()
    target_precompile_headers(${target} REUSE_FROM ardeno_pch)
  endif()
endfunction()

# ardeno_test_target(<executable>): compile options, precompiled header and discovery of a test executable.
# Test names carry the executable's name, so no two executables' tests share a name.
function(ardeno_test_target name label)
  cmake_parse_arguments(A "" "TIMEOUT" "" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # Test files go in batches of sixteen: fewer, larger batches share more of GoogleTest's generated code.
  target_compile_options(${name} PRIVATE ${ARDENO_WARNINGS})
  ardeno_target_pch(${name} TEST)
  set_target_properties(${name} PROPERTIES AUTOGEN_ORIGIN_DEPENDS OFF UNITY_BUILD_BATCH_SIZE 16)
  # One label per test: test discovery drops all but the first of a list. `ctest -L` takes a
  # regular expression, so tests that need a server are labelled "<module>_mssql" and `-L mssql` finds them.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}."
    PROPERTIES LABELS ${label} TIMEOUT ${A_TIMEOUT})
  if(ARDENO_WHOLE_TESTS)
    # The program runs one operation after another in one process: state one test leaves behind shows
    # here, not in the test-by-test run above.
    add_test(NAME ${name}.whole COMMAND ${name})
    # Started first: each one lasts as long as all of its executable's tests together.
    set_tests_properties(${name}.whole PROPERTIES LABELS whole TIMEOUT 3600 COST 10000)
  endif()
endfunction()

# ardeno_mssql_tests(<library> [TIMEOUT seconds] [LIBS libs...]): the library's tests against a real SQL Server
# (tests/mssql/*.cpp) as their own executable <library>_mssql_tests, labelled <library>_mssql; they are skipped
# unless QEV_TEST_MSSQL_DSN names a data source.
function(ardeno_mssql_tests library)
  cmake_parse_arguments(A "" "TIMEOUT" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/mssql/*.cpp)
  if(NOT srcs OR NOT ARDENO_TESTS)
    return()
  endif()
  add_executable(${library}_mssql_tests ${srcs})
  target_link_libraries(${library}_mssql_tests PRIVATE ${library} ${A_LIBS} ardeno_test_main_core GTest::gtest)
  if(A_TIMEOUT)
    ardeno_test_target(${library}_mssql_tests ${library}_mssql TIMEOUT ${A_TIMEOUT})
  else()
    ardeno_test_target(${library}_mssql_tests ${library}_mssql)
  endif()
endfunction()

# ardeno_module(<target> [WIDGETS] [TESTING] [DEPS libs...] [TEST_DEPS libs...])
# Sources: every .cpp/.h of the folder (not subfolders); tests: tests/*.cpp. A TESTING library exists
# only for tests and is left out of the program's build.
function(ardeno_module name)
  cmake_parse_arguments(A "WIDGETS;TESTING" "" "DEPS;TEST_DEPS;EXTRA_SOURCES" ${ARGN})
  if(A_TESTING AND NOT ARDENO_TESTS)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs} ${A_EXTRA_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core ${A_DEPS})
  target_compile_options(${name} PRIVATE ${ARDENO_WARNINGS})
  if(A_TESTING)
    ardeno_target_pch(${name} TEST)
  elseif(A_WIDGETS)
    ardeno_target_pch(${name} GUI)
  else()
    ardeno_target_pch(${name} CORE)
  endif()
  if(NOT ARDENO_TESTS)
    return()
  endif()
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(tsrcs)
    add_executable(${name}_tests ${tsrcs})
    if(A_WIDGETS)
      set(main ardeno_test_main_gui)
    else()
      set(main ardeno_test_main_core)
    endif()
    target_link_libraries(${name}_tests PRIVATE ${name} ${main} GTest::gtest GTest::gmock ${A_TEST_DEPS})
    ardeno_test_target(${name}_tests ${name})
  endif()
endfunction()

# ardeno_test_cost(<executable> <regex> <cost>): tests of the executable whose names match start first
# under `ctest -j`, so the slowest do not begin last and leave the other slots idle at the end. CTest
# knows no costs on a fresh build folder; later runs measure their own. The names come from the
# executable's discovered test list, read when ctest runs.
function(ardeno_test_cost name regex cost)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_costs.cmake)
  file(WRITE ${script}
    "file(STRINGS \"${CMAKE_CURRENT_BINARY_DIR}/${name}[1]_tests.cmake\" lines REGEX \"^add_test\\\\( ?\\\\[=\\\\[[^]]*(${regex})[^]]*\\\\]=\\\\]\")\n"
    "foreach(line IN LISTS lines)\n"
    "  string(REGEX REPLACE \"^add_test\\\\( ?\\\\[=\\\\[([^]]*)\\\\]=\\\\].*\" \"\\\\1\" test \"\${line}\")\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES COST ${cost})\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
