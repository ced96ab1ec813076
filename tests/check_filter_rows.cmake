cmake_minimum_required(VERSION 3.25)
# Fails when a pattern of a GoogleTest filter (PATTERNS, separated by ":")
# selects no row of PROGRAM: a run filtered by suite names whose suite was
# renamed would otherwise have nothing to do, and pass.
string(REPLACE ":" ";" patterns "${PATTERNS}")
foreach(pattern IN LISTS patterns)
  execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_filter=${pattern}
                  OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT listed MATCHES "\n  [^ ]")
    message(FATAL_ERROR "the filter ${pattern} selects no row of ${PROGRAM}")
  endif()
endforeach()
