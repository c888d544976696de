# Shared build rules: one static library per folder, one GoogleTest executable per library.

set(ARDENO_WARNINGS -Wall -Wextra -Winvalid-pch)

# One lean precompiled header shared by every target (same flags everywhere).
add_library(ardeno_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_link_libraries(ardeno_pch PUBLIC Qt6::Core)
target_compile_options(ardeno_pch PRIVATE ${ARDENO_WARNINGS})
target_precompile_headers(ardeno_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/ardeno_pch.h)

# ardeno_module(<target> [WIDGETS] [DEPS libs...] [TEST_DEPS libs...])
# Sources: every .cpp/.h of the folder (not subfolders); tests: tests/*.cpp.
function(ardeno_module name)
  cmake_parse_arguments(A "WIDGETS" "" "DEPS;TEST_DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs} ${A_EXTRA_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core ${A_DEPS})
  target_compile_options(${name} PRIVATE ${ARDENO_WARNINGS})
  target_precompile_headers(${name} REUSE_FROM ardeno_pch)
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(tsrcs)
    add_executable(${name}_tests ${tsrcs})
    if(A_WIDGETS)
      set(main ardeno_test_main_gui)
    else()
      set(main ardeno_test_main_core)
    endif()
    target_link_libraries(${name}_tests PRIVATE ${name} ${main} GTest::gtest GTest::gmock ${A_TEST_DEPS})
    target_compile_options(${name}_tests PRIVATE ${ARDENO_WARNINGS})
    target_precompile_headers(${name}_tests REUSE_FROM ardeno_pch)
    set_target_properties(${name}_tests PROPERTIES AUTOGEN_ORIGIN_DEPENDS OFF)
    # One label per test: test discovery drops all but the first of a list. `ctest -L` takes a
    # regular expression, so tests that need a server are labelled "<module>_mssql" and `-L mssql` finds them.
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${name} TIMEOUT 300)
  endif()
endfunction()
