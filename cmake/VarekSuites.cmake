# Lists a test program's suites after each build and writes one CTest test per
# suite. A test process under the sanitizers costs about half a second to start
# and to leak-check on exit, so one process per suite instead of one per case
# saves most of the test run's time on two cores.
#
# Called with -D EXE=<program> -D PROGRAM=<name> -D OUT=<file> -D TIMEOUT=<s> -D PROCESSORS=<n> [-D COST=<s>].
# Right after the link another process of a parallel build may still hold the
# program open for writing (a fork inherits the descriptor until it execs):
# starting it then fails with "Text file busy", so try again a few times.
# Listing is no test: the leak check at its exit would only add a third of a second to each program's build.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
foreach(attempt RANGE 1 5)
  execute_process(COMMAND "${EXE}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc MATCHES "busy")
    break()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1)
endforeach()
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${PROGRAM}: listing its tests failed (${rc}):\n${listing}${err}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
if(NOT COST)
  set(COST 0)
endif()
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot (a comment may follow).
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${PROGRAM}:${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${PROGRAM}:${suite}]==] PROPERTIES TIMEOUT ${TIMEOUT} PROCESSORS ${PROCESSORS} COST ${COST} LABELS ${PROGRAM})\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM}: no test suites listed")
endif()
file(WRITE "${OUT}" "${script}")
