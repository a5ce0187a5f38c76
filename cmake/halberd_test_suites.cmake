# Registers a GoogleTest program's tests with CTest one suite at a time: each
# suite's tests run in one process of their own (`--gtest_filter=<Suite>.*`).
# A test process of the sanitized build costs about a third of a second to
# start before its first test runs; with some three thousand short tests that
# start-up was a large part of the suite's time.  Tests of one suite share a
# process, and suites stay apart.
#
# Suites named in APART (whole-program runs, whose tests each start the
# program as its own process would: one start per process) keep a process per
# test, registered as <Suite>.<Test>.
#
# Every test takes one slot of the resource "cpu" (RESOURCE_GROUPS cpu:1),
# but those of the suites named in WAITING: tests that spend most of their
# time waiting on the network or their peers' clocks (two-process runs,
# sessions on 127.0.0.1) rather than computing.  The test build writes a
# resource file with one and a half cpu slots a core (CMakeLists.txt) and
# `make test` runs CTest with three times as many tests at a time as there
# are cores: half as many computing tests again as there are cores run at a
# time, and the waiting ones beside them.
#
# A program registered SHARED (one whose tests have been seen to pass in any
# order in one process) runs its quick tests, all but the APART and WAITING
# suites, shuffled in shared processes instead: GoogleTest's shards of about
# 150 tests each (so that a large program's tests still spread over the
# cores), each in a new random order every run (`--gtest_shuffle`; the log
# names the seed), registered as <program>.quick.<n>.  A state one test leaves
# behind that another trips over then fails the run rather than hide behind a
# process of its own.  A failing order is played again with
#   cd build/test/tests/<folder> && GTEST_TOTAL_SHARDS=<shards> GTEST_SHARD_INDEX=<n> \
#     ./test_<folder> --gtest_filter=<the entry's filter> --gtest_shuffle --gtest_random_seed=<seed>
# (`ctest -R '^test_<folder>\.quick' -V` shows an entry's command line).
#
# At configure time halberd_add_test_suites(<target> [SHARED] [APART <suites>...]) writes a small file that
# CTest reads when it starts; that file lists the program's tests (again only
# when the program is newer than the last listing) and adds one CTest test per
# suite.  Run one test on its own with the program itself:
#   build/test/tests/<folder>/test_<folder> --gtest_filter='<Suite>.<Test>'
# (or `ctest -R '^<Suite>$'` for its whole suite).

set(HALBERD_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# The order tests start in.  A fresh build folder has no times of CTest's own
# yet, and CTest then starts the tests in the order of their COST, highest
# first.  A long test started last lengthens the run by most of its time on a
# machine of few cores, so the tests that take long carry their measured
# seconds (test_times.txt beside this file: "<seconds> <test>" a line, from a
# clean run of `make test`) as their cost; every other test costs less than the
# shortest of those (the waiting suites, which take no cpu slot, keep theirs:
# see below).  After a first run CTest orders by its own times.
set(HALBERD_TEST_TIMES_FILE ${CMAKE_CURRENT_LIST_DIR}/test_times.txt)

# halberd_test_time(<test> <default> <var>): the test's measured seconds from
# the times file, or <default> for a test not listed there.
function(halberd_test_time test default var)
  if(NOT DEFINED HALBERD_TEST_TIME_NAMES)
    set(names "")
    set(seconds "")
    file(STRINGS ${HALBERD_TEST_TIMES_FILE} lines REGEX "^[0-9]")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([0-9.]+) +([^ ]+)$")
        list(APPEND seconds ${CMAKE_MATCH_1})
        list(APPEND names ${CMAKE_MATCH_2})
      endif()
    endforeach()
    set(HALBERD_TEST_TIME_NAMES "${names}" PARENT_SCOPE)
    set(HALBERD_TEST_TIME_SECONDS "${seconds}" PARENT_SCOPE)
  else()
    set(names "${HALBERD_TEST_TIME_NAMES}")
    set(seconds "${HALBERD_TEST_TIME_SECONDS}")
  endif()
  list(FIND names "${test}" at)
  if(at GREATER -1)
    list(GET seconds ${at} time)
    set(${var} ${time} PARENT_SCOPE)
  else()
    set(${var} ${default} PARENT_SCOPE)
  endif()
endfunction()

function(halberd_add_test_suites target)
  cmake_parse_arguments(ARG "SHARED" "" "APART;WAITING" ${ARGN})
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(HALBERD_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(HALBERD_SUITES_EMULATOR [==[${emulator}]==])
set(HALBERD_SUITES_LISTING [==[${listing}]==])
set(HALBERD_SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(HALBERD_SUITES_APART [==[${ARG_APART}]==])
set(HALBERD_SUITES_WAITING [==[${ARG_WAITING}]==])
set(HALBERD_SUITES_SHARED [==[${ARG_SHARED}]==])
set(HALBERD_SUITES_SETTINGS [==[${include_file}]==])
include([==[${HALBERD_TEST_SUITES_SCRIPT}]==])
halberd_list_test_suites()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Run by CTest (through the file above): lists the program's tests when the
# listing is missing or older than the program, then reads the listing.
function(halberd_list_test_suites)
  set(program ${HALBERD_SUITES_PROGRAM})
  set(listing ${HALBERD_SUITES_LISTING})
  if(NOT EXISTS ${program})
    # Not built (yet): one test that fails and says so.
    add_test(${program}_NOT_BUILT ${program})
    return()
  endif()
  # Listed again when the program, its settings or this script changed.
  if(NOT EXISTS ${listing} OR ${program} IS_NEWER_THAN ${listing}
     OR ${HALBERD_SUITES_SETTINGS} IS_NEWER_THAN ${listing}
     OR ${HALBERD_TEST_SUITES_SCRIPT} IS_NEWER_THAN ${listing}
     OR ${HALBERD_TEST_TIMES_FILE} IS_NEWER_THAN ${listing})
    execute_process(COMMAND ${HALBERD_SUITES_EMULATOR} ${program} --gtest_list_tests
                    WORKING_DIRECTORY ${HALBERD_SUITES_DIR}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
                    TIMEOUT 60)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Listing the tests of ${program} failed (${rc}):\n${out}\n${err}")
    endif()
    # One entry per line; list separators and brackets in parameter
    # descriptions must not split or group the lines.
    string(REPLACE ";" "," out "${out}")
    string(REPLACE "[" "(" out "${out}")
    string(REPLACE "]" ")" out "${out}")
    string(REPLACE "\n" ";" lines "${out}")
    set(suites)
    set(suite "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ #]+)\\.( |$)")
        set(suite ${CMAKE_MATCH_1})
        if(suite MATCHES "^DISABLED_|/DISABLED_")
          set(suite "")
        endif()
      elseif(suite AND line MATCHES "^  ([^ ]+)")
        set(test ${CMAKE_MATCH_1})
        if(NOT test MATCHES "^DISABLED_")
          if(NOT DEFINED count_${suite})
            list(APPEND suites ${suite})
            set(count_${suite} 0)
          endif()
          math(EXPR count_${suite} "${count_${suite}} + 1")
          list(APPEND tests_${suite} ${test})
        endif()
      endif()
    endforeach()
    set(text "")
    foreach(suite IN LISTS suites)
      # The suite's part before any "/" (a parameterized suite's instance
      # name) is not part of its name in the APART list.
      string(REGEX REPLACE "^.*/" "" bare ${suite})
      # (CTest reads this file under old policies: no IN_LIST.)
      list(FIND HALBERD_SUITES_APART ${bare} apart)
      list(FIND HALBERD_SUITES_WAITING ${bare} waiting)
      set(cpu "RESOURCE_GROUPS cpu:1")
      # A test not in the times file took less than the 10 seconds of the
      # shortest listed there: it starts after those, a larger suite before
      # a smaller one and a whole-program run after a suite of a few tests.
      set(apart_cost 3)
      set(count ${count_${suite}})
      set(cost ${count})
      if(cost GREATER 9)
        set(cost 9)
      endif()
      if(waiting GREATER -1)
        # The waiting suites start first, so that they wait beside the
        # whole run rather than lengthen its end.
        set(cpu "")
        set(apart_cost 1000)
        set(cost 1000)
      endif()
      if(apart GREATER -1)
        foreach(test IN LISTS tests_${suite})
          set(test_cost ${apart_cost})
          if(waiting EQUAL -1)
            halberd_test_time(${suite}.${test} ${apart_cost} test_cost)
          endif()
          string(APPEND text
            "add_test([==[${suite}.${test}]==] ${HALBERD_SUITES_EMULATOR} [==[${program}]==] [==[--gtest_filter=${suite}.${test}]==])\n"
            "set_tests_properties([==[${suite}.${test}]==] PROPERTIES WORKING_DIRECTORY [==[${HALBERD_SUITES_DIR}]==] "
            "TIMEOUT 600 COST ${test_cost} ${cpu})\n")
        endforeach()
        continue()
      endif()
      if(HALBERD_SUITES_SHARED AND waiting EQUAL -1)
        # Run in the shared processes below.
        continue()
      endif()
      if(waiting EQUAL -1)
        halberd_test_time(${suite} ${cost} cost)
      endif()
      # The time limit grows with the suite.
      math(EXPR timeout "600 + 60 * ${count}")
      string(APPEND text
        "add_test([==[${suite}]==] ${HALBERD_SUITES_EMULATOR} [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${HALBERD_SUITES_DIR}]==] "
        "TIMEOUT ${timeout} COST ${cost} ${cpu})\n")
    endforeach()
    if(HALBERD_SUITES_SHARED)
      halberd_shared_test_entries(text)
    endif()
    file(WRITE ${listing} "${text}")
  endif()
  include(${listing})
endfunction()

# The shared, shuffled processes of a SHARED program's quick tests (see the
# top of this file), appended to the listing's text.  Reads the suites, their
# counts and the APART and WAITING lists of halberd_list_test_suites.
macro(halberd_shared_test_entries out)
  get_filename_component(shared_name ${program} NAME_WE)
  # The suites that keep processes of their own, left out by their full
  # names (a parameterized suite's instance name comes first).
  set(shared_skip "")
  set(shared_quick 0)
  foreach(shared_suite IN LISTS suites)
    string(REGEX REPLACE "^.*/" "" shared_bare ${shared_suite})
    list(FIND HALBERD_SUITES_APART ${shared_bare} shared_apart)
    list(FIND HALBERD_SUITES_WAITING ${shared_bare} shared_waiting)
    if(shared_apart GREATER -1 OR shared_waiting GREATER -1)
      string(APPEND shared_skip ":${shared_suite}.*")
    else()
      math(EXPR shared_quick "${shared_quick} + ${count_${shared_suite}}")
    endif()
  endforeach()
  if(shared_quick GREATER 0)
    math(EXPR shared_shards "(${shared_quick} + 149) / 150")
    math(EXPR shared_last "${shared_shards} - 1")
    math(EXPR shared_per "(${shared_quick} + ${shared_shards} - 1) / ${shared_shards}")
    math(EXPR shared_timeout "600 + 10 * ${shared_per}")
    set(shared_filter "")
    if(shared_skip)
      string(SUBSTRING "${shared_skip}" 1 -1 shared_skip)
      set(shared_filter "[==[--gtest_filter=-${shared_skip}]==]")
    endif()
    foreach(shard RANGE ${shared_last})
      # A shard takes its measured seconds from the times file as any long
      # test does (a shard not listed there took less than its shortest).
      halberd_test_time(${shared_name}.quick.${shard} 9 shared_cost)
      string(APPEND ${out}
        "add_test([==[${shared_name}.quick.${shard}]==] ${HALBERD_SUITES_EMULATOR} [==[${program}]==] ${shared_filter} --gtest_shuffle)\n"
        "set_tests_properties([==[${shared_name}.quick.${shard}]==] PROPERTIES WORKING_DIRECTORY [==[${HALBERD_SUITES_DIR}]==] "
        "ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shared_shards};GTEST_SHARD_INDEX=${shard}]==] "
        "TIMEOUT ${shared_timeout} COST ${shared_cost} RESOURCE_GROUPS cpu:1)\n")
    endforeach()
  endif()
endmacro()
