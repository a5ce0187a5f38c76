# Registers a GoogleTest program's tests with CTest.
#
# The quick tests of a program share processes: they run in one process, or
# in a few (GoogleTest's shards, about HALBERD_QUICK_TESTS_PER_PROCESS tests
# each, so that a large program's tests still spread over the cores), each in
# a shuffled order (`--gtest_shuffle`, a new seed every run; the log names
# it).  A state one test leaves behind that another test trips over then
# fails the run rather than hide behind a process of its own.  (A test
# process of the sanitized build also costs about a third of a second to
# start.)  The entries are named <program>.quick.<n>; GoogleTest prints the
# seed of the order, and a failing order is played again with
#   cd build/test/tests/<folder> && GTEST_TOTAL_SHARDS=<shards> GTEST_SHARD_INDEX=<n> \
#     ./test_<folder> --gtest_filter=<the entry's filter> --gtest_shuffle --gtest_random_seed=<seed>
# (`ctest -R '^test_<folder>\.quick' -V` shows an entry's command line).
#
# Suites named in APART (whole-program runs, whose tests each start the
# program as its own process would: one start per process) keep a process per
# test, registered as <Suite>.<Test>.  Suites named in WAITING keep a process
# per suite, registered as <Suite>.
#
# Every test takes one slot of the resource "cpu" (RESOURCE_GROUPS cpu:1),
# but those of the suites named in WAITING: tests that spend most of their
# time waiting on the network or their peers' clocks (two-process runs,
# sessions on 127.0.0.1) rather than computing.  The test build writes a
# resource file with a cpu slot per core (CMakeLists.txt) and `make test` runs
# CTest with twice as many tests at a time as there are cores: as many
# computing tests run as there are cores, and the waiting ones beside them.
#
# At configure time halberd_add_test_suites(<target> [APART <suites>...]) writes a small file that
# CTest reads when it starts; that file lists the program's tests (again only
# when the program is newer than the last listing) and adds the CTest tests.
# Run one test or suite with the program itself:
#   build/test/tests/<folder>/test_<folder> --gtest_filter='<Suite>.<Test>'   (or '<Suite>.*')

set(HALBERD_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(halberd_add_test_suites target)
  cmake_parse_arguments(ARG "" "" "APART;WAITING" ${ARGN})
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
set(HALBERD_SUITES_PER_PROCESS [==[${HALBERD_QUICK_TESTS_PER_PROCESS}]==])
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
     OR ${HALBERD_TEST_SUITES_SCRIPT} IS_NEWER_THAN ${listing})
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
    get_filename_component(name ${program} NAME_WE)
    # The suites that keep processes of their own, left out of the quick
    # tests' runs (by their full names: a parameterized suite's instance
    # name comes first), and the count of the quick tests.
    set(apart_filter "")
    set(quick 0)
    foreach(suite IN LISTS suites)
      # The suite's part before any "/" (a parameterized suite's instance
      # name) is not part of its name in the APART list.
      string(REGEX REPLACE "^.*/" "" bare ${suite})
      # (CTest reads this file under old policies: no IN_LIST.)
      list(FIND HALBERD_SUITES_APART ${bare} apart)
      list(FIND HALBERD_SUITES_WAITING ${bare} waiting)
      if(apart GREATER -1 OR waiting GREATER -1)
        string(APPEND apart_filter ":${suite}.*")
      else()
        math(EXPR quick "${quick} + ${count_${suite}}")
      endif()
      if(waiting GREATER -1)
        # The waiting suites start first, so that they wait beside the
        # whole run rather than lengthen its end.
        if(apart GREATER -1)
          foreach(test IN LISTS tests_${suite})
            string(APPEND text
              "add_test([==[${suite}.${test}]==] ${HALBERD_SUITES_EMULATOR} [==[${program}]==] [==[--gtest_filter=${suite}.${test}]==])\n"
              "set_tests_properties([==[${suite}.${test}]==] PROPERTIES WORKING_DIRECTORY [==[${HALBERD_SUITES_DIR}]==] "
              "TIMEOUT 600 COST 1000)\n")
          endforeach()
        else()
          math(EXPR timeout "600 + 60 * ${count_${suite}}")
          string(APPEND text
            "add_test([==[${suite}]==] ${HALBERD_SUITES_EMULATOR} [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n"
            "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${HALBERD_SUITES_DIR}]==] "
            "TIMEOUT ${timeout} COST 1000)\n")
        endif()
      elseif(apart GREATER -1)
        foreach(test IN LISTS tests_${suite})
          string(APPEND text
            "add_test([==[${suite}.${test}]==] ${HALBERD_SUITES_EMULATOR} [==[${program}]==] [==[--gtest_filter=${suite}.${test}]==])\n"
            "set_tests_properties([==[${suite}.${test}]==] PROPERTIES WORKING_DIRECTORY [==[${HALBERD_SUITES_DIR}]==] "
            "TIMEOUT 600 COST 10 RESOURCE_GROUPS cpu:1)\n")
        endforeach()
      endif()
    endforeach()
    if(quick GREATER 0)
      set(per_process ${HALBERD_SUITES_PER_PROCESS})
      if(NOT per_process GREATER 0)
        set(per_process 150)
      endif()
      math(EXPR shards "(${quick} + ${per_process} - 1) / ${per_process}")
      math(EXPR last "${shards} - 1")
      # The longest runs start first; the time limit grows with the run.
      math(EXPR per_shard "(${quick} + ${shards} - 1) / ${shards}")
      math(EXPR timeout "600 + 10 * ${per_shard}")
      set(filter "")
      if(apart_filter)
        string(SUBSTRING "${apart_filter}" 1 -1 apart_filter)
        set(filter "[==[--gtest_filter=-${apart_filter}]==]")
      endif()
      foreach(shard RANGE ${last})
        string(APPEND text
          "add_test([==[${name}.quick.${shard}]==] ${HALBERD_SUITES_EMULATOR} [==[${program}]==] ${filter} --gtest_shuffle)\n"
          "set_tests_properties([==[${name}.quick.${shard}]==] PROPERTIES WORKING_DIRECTORY [==[${HALBERD_SUITES_DIR}]==] "
          "ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}]==] "
          "TIMEOUT ${timeout} COST ${per_shard} RESOURCE_GROUPS cpu:1)\n")
      endforeach()
    endif()
    file(WRITE ${listing} "${text}")
  endif()
  include(${listing})
endfunction()
