# Unity builds put several sources into one translation unit. Xlib's headers define macros (None,
# Bool, Status, Unsorted, ...) that break the Qt headers of whatever follows them in a batch, so a
# source that includes <X11/...> is compiled on its own. (The scan runs when CMake configures; after
# adding an X11 include to an existing file, re-run cmake.)
function(vesk_unity_exclusions)
  foreach(src ${ARGN})
    if(src MATCHES "\\.cpp$")
      file(STRINGS ${src} x11 REGEX "^#include <X11/")
      if(x11)
        set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# vesk_area(<name> [DIR <dir>] DEPS <targets...>)
# One static library per area, built from every source in its folder and its sub-folders.
function(vesk_area name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR vesk/${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${A_DIR}/*.cpp ${PROJECT_SOURCE_DIR}/${A_DIR}/*.h
       ${PROJECT_SOURCE_DIR}/${A_DIR}/*.qrc)
  # The ports' backends (platform/sim, platform/linux) are libraries of their own.
  if(name STREQUAL "platform")
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${A_DIR}/[^/]+/")
  endif()
  # Areas with no code yet, or only headers, still exist as targets so the link graph stays fixed.
  list(APPEND sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  vesk_unity_exclusions(${sources})
  add_library(vesk_${name} STATIC ${sources})
  target_include_directories(vesk_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vesk_${name} PUBLIC ${A_DEPS})
endfunction()

# vesk_test_suite(<area> [DESKTOP] DEPS <targets...>): one test executable per area of tests/.
# DESKTOP: its tests start a whole desktop (Xvfb, D-Bus, PulseAudio) and the app; each entry holds
# one of the few "desktops" CTest hands out (cmake/VeskTestSuites.cmake).
function(vesk_test_suite area)
  cmake_parse_arguments(A "DESKTOP" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.h)
  if(NOT sources)
    return()
  endif()
  # Test files are batched like the libraries: each file keeps its helpers (make, t0, Rig, ...) in a
  # namespace named after the file, so the short names do not meet in a batch.
  vesk_unity_exclusions(${sources})
  add_executable(vesk_tests_${area} ${sources})
  # In a batch every test file is an included file, so GCC takes a TEST_F on a fixture from the
  # file's anonymous namespace for a header fault.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(vesk_tests_${area} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(vesk_tests_${area} PRIVATE vesk_test_support ${A_DEPS})
  # One CTest entry per test suite, listed when CTest starts (cmake/VeskTestSuites.cmake).
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/vesk_tests_${area}_suites.cmake)
  file(GENERATE OUTPUT ${suites} CONTENT
"set(VESK_TEST_EXE \"$<TARGET_FILE:vesk_tests_${area}>\")
set(VESK_TEST_AREA ${area})
set(VESK_TEST_TIMEOUT 600)
set(VESK_TEST_DESKTOP ${A_DESKTOP})
set(VESK_TEST_RESOURCES \"${PROJECT_BINARY_DIR}/tests/test-resources.json\")
include(\"${PROJECT_SOURCE_DIR}/cmake/VeskTestSuites.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${suites})
  # Tests start the app and fixture programs; make sure they are built.
  add_dependencies(vesk_tests_${area} vesk vesk_fixtures)
endfunction()
