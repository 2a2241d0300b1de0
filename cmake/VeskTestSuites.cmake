# Run by CTest before the tests (listed in TEST_INCLUDE_FILES): one CTest entry per test suite of a
# test executable, named <area>.<Suite>. One process runs a whole suite, so starting Qt (under the
# sanitizers) is paid once per suite rather than once per test. Tests run in shuffled order so
# hidden dependencies between them show; the output of a failing entry starts with the seed
# (--gtest_random_seed=<seed> repeats the order) and ends with the list of the tests that failed.
#
# Expects: VESK_TEST_EXE, VESK_TEST_AREA, VESK_TEST_TIMEOUT, VESK_TEST_DESKTOP, VESK_TEST_RESOURCES.
#
# An entry of a DESKTOP area starts Xvfb, a D-Bus session, PulseAudio and the sanitizer-built app,
# several busy processes at once: it holds one "desktop" while it runs, and there is one desktop per
# two cores this run may use (at least one). So `ctest -j <n>` fills the other slots with light
# entries instead of starting <n> desktops on a small or busy machine. VESK_TEST_DESKTOPS=<n> in
# the environment sets the number; `--resource-spec-file` on the command line overrides the file.
if(NOT DEFINED vesk_test_desktops)
  if(DEFINED ENV{VESK_TEST_DESKTOPS} AND "$ENV{VESK_TEST_DESKTOPS}" MATCHES "^[1-9][0-9]*$")
    set(vesk_test_desktops "$ENV{VESK_TEST_DESKTOPS}")
  else()
    # nproc, not the machine's core count: it counts only the cores this process may run on (taskset).
    execute_process(COMMAND nproc OUTPUT_VARIABLE vesk_cores OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed OR NOT vesk_cores MATCHES "^[0-9]+$")
      cmake_host_system_information(RESULT vesk_cores QUERY NUMBER_OF_LOGICAL_CORES)
    endif()
    math(EXPR vesk_test_desktops "${vesk_cores} / 2")
    if(vesk_test_desktops LESS 1)
      set(vesk_test_desktops 1)
    endif()
  endif()
  file(WRITE "${VESK_TEST_RESOURCES}"
    "{\"version\": {\"major\": 1, \"minor\": 0},\n"
    " \"local\": [{\"desktops\": [{\"id\": \"0\", \"slots\": ${vesk_test_desktops}}]}]}\n")
  set(CTEST_RESOURCE_SPEC_FILE "${VESK_TEST_RESOURCES}")
endif()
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
# Registers one entry running `filter`, labelled with its area (`ctest -L app`); entries of a
# DESKTOP area hold a desktop.
function(vesk_add_entry name filter)
  add_test(${name} "${VESK_TEST_EXE}" "--gtest_filter=${filter}" --gtest_shuffle)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${VESK_TEST_TIMEOUT} LABELS ${VESK_TEST_AREA})
  if(VESK_TEST_DESKTOP)
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "desktops:1")
  endif()
endfunction()

# In a DESKTOP area, a suite named App… or …App starts a desktop and the app in each of its tests
# (tens of seconds each on a busy machine): each test is an entry of its own, so the tests of one
# suite spread over the desktops there are and no entry grows with its suite. Other suites are one
# entry each.
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(perTest FALSE)
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with "."; typed/parameterised suites carry a
  # "  # TypeParam = ..." comment, and their instances a "Prefix/" in front. Test lines are
  # indented, parameterised ones with a "  # GetParam() = ..." comment.
  # Suites named DISABLED_ run only inside a parent test's child process (on a display it starts).
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    set(perTest FALSE)
    if(suite MATCHES "^DISABLED_")
      set(suite "")
      continue()
    endif()
    string(REPLACE "/" "_" name "${suite}")
    if(VESK_TEST_DESKTOP AND suite MATCHES "(^App|App$)")
      set(perTest TRUE)
    else()
      vesk_add_entry(${VESK_TEST_AREA}.${name} "${suite}.*")
    endif()
  elseif(perTest AND line MATCHES "^  ([^ #]+)")
    set(test "${CMAKE_MATCH_1}")
    if(test MATCHES "^DISABLED_")
      continue()
    endif()
    string(REPLACE "/" "_" testName "${test}")
    vesk_add_entry(${VESK_TEST_AREA}.${name}.${testName} "${suite}.${test}")
  endif()
endforeach()
