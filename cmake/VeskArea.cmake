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
  add_library(vesk_${name} STATIC ${sources})
  target_include_directories(vesk_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vesk_${name} PUBLIC ${A_DEPS})
endfunction()

# vesk_test_suite(<area> DEPS <targets...>): one test executable per area of tests/.
function(vesk_test_suite area)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(vesk_tests_${area} ${sources})
  target_link_libraries(vesk_tests_${area} PRIVATE vesk_test_support ${A_DEPS})
  gtest_discover_tests(vesk_tests_${area}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
  # Tests start the app and fixture programs; make sure they are built.
  add_dependencies(vesk_tests_${area} vesk vesk_fixtures)
endfunction()
