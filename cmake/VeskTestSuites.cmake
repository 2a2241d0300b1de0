# Run by CTest before the tests (listed in TEST_INCLUDE_FILES): one CTest entry per test suite of a
# test executable, named <area>.<Suite>. One process runs a whole suite, so starting Qt (under the
# sanitizers) is paid once per suite rather than once per test. Tests run in shuffled order so
# hidden dependencies between them show; the output of a failing entry starts with the seed
# (--gtest_random_seed=<seed> repeats the order) and ends with the list of the tests that failed.
#
# Expects: VESK_TEST_EXE, VESK_TEST_AREA, VESK_TEST_TIMEOUT.
if(NOT EXISTS "${VESK_TEST_EXE}")
  add_test(${VESK_TEST_AREA}.NOT_BUILT "${VESK_TEST_EXE}")
  return()
endif()
execute_process(COMMAND "${VESK_TEST_EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(WARNING "${VESK_TEST_EXE} --gtest_list_tests failed (${status}): ${errors}")
  add_test(${VESK_TEST_AREA}.LISTING_FAILED "${VESK_TEST_EXE}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with "."; typed/parameterised suites carry a
  # "  # TypeParam = ..." comment, and their instances a "Prefix/" in front.
  # Suites named DISABLED_ run only inside a parent test's child process (on a display it starts).
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
  else()
    continue()
  endif()
  if(NOT suite MATCHES "^DISABLED_")
    string(REPLACE "/" "_" name "${suite}")
    add_test(${VESK_TEST_AREA}.${name} "${VESK_TEST_EXE}"
      "--gtest_filter=${suite}.*" --gtest_shuffle)
    set_tests_properties(${VESK_TEST_AREA}.${name} PROPERTIES TIMEOUT ${VESK_TEST_TIMEOUT})
  endif()
endforeach()
